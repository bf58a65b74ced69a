// The look of the fixed-filter windows: grey background, dark blue captions and texts, light
// grey boxes with centred text.
#pragma once

#include <QColor>
#include <QFont>

class QWidget;
class QLineEdit;

namespace panels {

inline const QColor PanelBackground(192, 192, 192);
inline const QColor PanelText(0, 0, 192);
inline const QColor BoxBackground(224, 224, 224);

QFont panelFont();
void applyPanelLook(QWidget* window);
void applyBoxLook(QLineEdit* box);

} // namespace panels
