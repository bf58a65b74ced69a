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
    f.setPixelSize(11);
    return f;
}

void applyPanelLook(QWidget* window)
{
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, PanelBackground);
    pal.setColor(QPalette::WindowText, PanelText);
    window->setPalette(pal);
    window->setAutoFillBackground(true);
    window->setFont(panelFont());
}

void applyBoxLook(QLineEdit* box)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, BoxBackground);
    pal.setColor(QPalette::Text, PanelText);
    box->setPalette(pal);
    box->setAlignment(Qt::AlignCenter);
}

common::GraphicButton* addPushButton(QWidget* parent, const char* name, const QString& caption, QRect twips)
{
    auto* button = new common::GraphicButton(parent);
    button->setObjectName(name);
    button->setCaption(caption, QSize(common::twipsToPixels(twips.width()), common::twipsToPixels(twips.height())));
    button->move(common::twipsToPixels(twips.x()), common::twipsToPixels(twips.y()));
    return button;
}

} // namespace panels
