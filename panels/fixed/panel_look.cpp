/*
 * Gives the fixed-filter windows their shared look: the panel font, a window palette with a filled
 * background, a box palette with centred text, and push buttons placed from twip rectangles. The
 * palette helpers start from the widget's current palette and override only the roles they name.
 * Active and inactive states share one text colour, and the disabled state takes DisabledText.
 */
#include "panels/fixed/panel_look.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/twips.h"

#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace panels {

QFont panelFont()
{
    QFont f("Liberation Sans");
    // A pixel size, not a point size, so the text keeps its height in pixels whatever the screen's
    // dots per inch.
    f.setPixelSize(11);
    return f;
}

namespace {

// The own colour of enabled text only: a disabled control keeps the grey text that shows it
// takes no input.
void setTextColour(QPalette& pal, QPalette::ColorRole role, const QColor& colour)
{
    pal.setColor(QPalette::Active, role, colour);
    pal.setColor(QPalette::Inactive, role, colour);
    pal.setColor(QPalette::Disabled, role, DisabledText);
}

} // namespace

void applyPanelLook(QWidget* window)
{
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, PanelBackground);
    setTextColour(pal, QPalette::WindowText, PanelText);
    window->setPalette(pal);
    // Without this the window would not paint its own Window colour behind its children.
    window->setAutoFillBackground(true);
    window->setFont(panelFont());
}

void applyBoxLook(QLineEdit* box)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, BoxBackground);
    setTextColour(pal, QPalette::Text, PanelText);
    box->setPalette(pal);
    box->setAlignment(Qt::AlignCenter);
}

common::GraphicButton* addPushButton(QWidget* parent, const char* name, const QString& caption, QRect twips)
{
    auto* button = new common::GraphicButton(parent);
    button->setObjectName(name);
    // The size and the origin are each converted from twips on their own, the size going to the
    // caption and the origin to move.
    button->setCaption(caption, QSize(common::twipsToPixels(twips.width()), common::twipsToPixels(twips.height())));
    button->move(common::twipsToPixels(twips.x()), common::twipsToPixels(twips.y()));
    return button;
}

} // namespace panels
