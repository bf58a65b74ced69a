/*
 * Builds the start-up splash as a frameless splash-screen window with a fixed background colour. A
 * drawn picture and five yellow, centred labels are stacked in one column: the version, the legal
 * notice, two loading lines and an initially empty waiting line. yellowLabel gives each label its
 * own font and palette, so the labels differ only in text, size and weight. The window has a fixed
 * size of 460 by 320 and is centred with no owner.
 */
#include "main/frm_splash.h"

#include "common/widgets/form_placement.h"
#include "main/app_version.h"
#include "main/pictures.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

namespace master {

namespace {

// Word wrap lets the long loading line and the legal notice break within the window's width. The
// yellow goes into the label's own palette, so it does not change the window's colours.
QLabel* yellowLabel(QWidget* parent, const char* name, const QString& text, int pixels, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f("Liberation Sans");
    f.setPixelSize(pixels);
    f.setBold(bold);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(255, 255, 0));
    label->setPalette(pal);
    return label;
}

} // namespace

FrmSplash::FrmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName("FrmSplash");
    setWindowTitle("  Please stand by... ");
    // Without auto-fill the Window colour set below would not be painted behind the children.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x4A, 0x48, 0x71));
    setPalette(pal);

    imgSplash = new QLabel(this);
    imgSplash->setObjectName("imgSplash");
    imgSplash->setAlignment(Qt::AlignCenter);
    // With 16-pixel margins on both sides, 460 - 32 = 428 pixels remain, so the 420-pixel-wide
    // picture fits.
    imgSplash->setPixmap(drawSplashPicture(QSize(420, 120)));
    lblVersion = yellowLabel(this, "lblVersion",
                             QString("Version %1.%2.%3").arg(AppMajor).arg(AppMinor).arg(AppRevision), 14, true);
    lblLegal = yellowLabel(this, "lblLegal", QString::fromUtf8(AppLegalNotice), 11, false);
    Label1 = yellowLabel(this, "Label1", "The Master Control software is now in the process of loading into memory.",
                         13, false);
    Label2 = yellowLabel(this, "Label2", "Please wait . . .", 13, true);
    lblWaiting = yellowLabel(this, "lblWaiting", QString(), 13, false);
    // The empty label keeps one line of height, so filling it later does not shift the other
    // labels in the fixed window.
    lblWaiting->setMinimumHeight(QFontMetrics(lblWaiting->font()).height());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    for (QWidget* w : {static_cast<QWidget*>(imgSplash), static_cast<QWidget*>(lblVersion),
                       static_cast<QWidget*>(lblLegal), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(lblWaiting)})
        layout->addWidget(w);
    setFixedSize(460, 320);
    // No owner is passed, so the splash is centred by itself and not over the main window.
    common::CenterForm(this, nullptr);
}

} // namespace master
