// The look of the fixed-filter windows: grey background, dark blue captions and texts, light
// grey boxes with centred text; disabled controls in grey text.
#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>

#include <QRect>
#include <QString>

class QWidget;
class QLineEdit;

namespace common {
class GraphicButton;
}

namespace panels {

inline const QColor PanelBackground(192, 192, 192);
inline const QColor PanelText(0, 0, 192);
inline const QColor BoxBackground(224, 224, 224);
// Text and labels of a disabled control.
inline const QColor DisabledText(128, 128, 128);

QFont panelFont();
void applyPanelLook(QWidget* window);
void applyBoxLook(QLineEdit* box);
// A push button drawn from its caption, placed and sized in twips.
common::GraphicButton* addPushButton(QWidget* parent, const char* name, const QString& caption, QRect twips);

// The hourglass pointer while the unit is busy, back on every way out.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace panels
