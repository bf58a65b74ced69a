#include "panels/fixed/panel_look.h"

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

} // namespace panels
