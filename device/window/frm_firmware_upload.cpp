/*
 * Shows a modal dialog while the firmware is updated over a COM port. A second after the dialog is
 * shown or activated, the activation timer runs device::StartFirmwareUpdate with this dialog as
 * its display. The update reports back through ShowSection, SetBlinking, SetXmodemResults and the
 * packet helpers. Closing and Escape are refused until done_ is set, and ShowFirmwareUpload
 * returns the stored outcome after exec() ends. Sizes and places are given in twips and converted
 * to pixels.
 */
#include "device/window/frm_firmware_upload.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>

#include "common/message_box.h"
#include "common/widgets/control_support.h"
#include "common/widgets/form_placement.h"
#include "common/widgets/progress_bar.h"
#include "common/widgets/twips.h"
#include "device/window/qt_event_pump.h"

namespace device {

namespace {

// The warning's three lines fit its place only below the other texts' 9.75 points.
constexpr double WarningPoints = 8.25;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, common::OleColor colour, QRect place,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, double pointSize = 0)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(align);
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, common::toQColor(colour));
    label->setPalette(p);
    if (pointSize > 0) {
        QFont f = label->font();
        f.setPointSizeF(pointSize);
        label->setFont(f);
    }
    return label;
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the close button.
FrmFirmwareUpload::FrmFirmwareUpload(int16_t comPort, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), comPort_(comPort)
{
    setObjectName("FrmFirmwareUpload");
    setWindowTitle("Firmware Update");
    setModal(true);
    // The dialog is fixed in size, so the twips places below never move.
    setFixedSize(common::twipsToPixels(6705), common::twipsToPixels(3465));
    setAutoFillBackground(true);
    QPalette back = palette();
    back.setColor(QPalette::Window, common::toQColor(0x00C0C0C0));
    setPalette(back);

    fraProgress_ = new QGroupBox("Upload Progress", this);
    fraProgress_->setGeometry(common::twipsRect(120, 120, 6435, 855));
    QPalette framePalette = fraProgress_->palette();
    framePalette.setColor(QPalette::WindowText, common::toQColor(0x00800000));
    fraProgress_->setPalette(framePalette);
    pbMain_ = new common::ProgressBar(fraProgress_);
    pbMain_->setObjectName("pbMain");
    pbMain_->setGeometry(common::twipsRect(150, 300, 6135, 345));
    pbMain_->setBackColor(4210752);

    const QString unit = QString::fromStdString(common::AppTitle());
    lblPort_ = makeLabel(this, "lblPort", "Port: COM " + QString::number(comPort_), 0, common::twipsRect(360, 1155, 2400, 255),
                         Qt::AlignLeft | Qt::AlignVCenter, 9.75);
    lblDataPacket_ = makeLabel(this, "lblDataPacket", "Data Packet:", 0, common::twipsRect(3960, 1155, 1395, 255),
                               Qt::AlignLeft | Qt::AlignVCenter, 9.75);
    lblPacketNumber_ = makeLabel(this, "lblPacketNumber", "", 0, common::twipsRect(5400, 1155, 1095, 255),
                                 Qt::AlignLeft | Qt::AlignVCenter, 9.75);

    picture1_ = new QWidget(this);
    picture1_->setObjectName("Picture1");
    picture1_->setGeometry(common::twipsRect(390, 1590, 5985, 345));
    picture1_->setAutoFillBackground(true);
    QPalette black = picture1_->palette();
    black.setColor(QPalette::Window, Qt::black);
    picture1_->setPalette(black);
    lblBlink_[0] = makeLabel(picture1_, "lblBlink(0)", "Communicating", 0x0080FFFF, common::twipsRect(60, 30, 1125, 255),
                             Qt::AlignCenter);
    lblBlink_[1] = makeLabel(picture1_, "lblBlink(1)", "Communicating", 0x0080FFFF, common::twipsRect(4740, 30, 1125, 255),
                             Qt::AlignCenter);
    lblSection_ = makeLabel(picture1_, "lblSection", "", 0x00FF8080, common::twipsRect(1080, 30, 3765, 255), Qt::AlignCenter);
    // Both blink labels start hidden and are only shown by tmrBlinkTimer.
    lblBlink_[0]->hide();
    lblBlink_[1]->hide();

    label2_ = makeLabel(this, "Label2",
                        "Please wait as the firmware on the " + unit + " is updated.  This may take several minutes.",
                        0x00C00000, common::twipsRect(870, 2070, 4965, 435), Qt::AlignCenter);
    lblWarning_ = makeLabel(this, "lblWarning",
                            "WARNING:  Do not turn off the power or disconnect the RS-232 cable while the firmware "
                            "is being uploaded.  Doing so will require the " +
                                unit + " to be returned to the factory for reprogramming.",
                            0x000000FF, common::twipsRect(420, 2580, 5865, 735), Qt::AlignLeft | Qt::AlignTop,
                            WarningPoints);

    // The blink toggles every 500 ms, and the update starts 1000 ms after the dialog appears.
    tmrBlink_.setInterval(500);
    tmrActivation_.setInterval(1000);
    connect(&tmrBlink_, &QTimer::timeout, this, [this] { tmrBlinkTimer(); });
    connect(&tmrActivation_, &QTimer::timeout, this, [this] { tmrActivationTimer(); });
    // Without an owner, Qt chooses where the dialog appears.
    if (owner)
        common::CenterForm(this, owner);
}

FrmFirmwareUpload::~FrmFirmwareUpload()
{
    tmrActivation_.stop();
    tmrBlink_.stop();
}

bool FrmFirmwareUpload::event(QEvent* e)
{
    // Shown or activated: the update starts a second later (once).
    if ((e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) && !tmrActivation_.isActive() && !done_)
        tmrActivation_.start();
    return QDialog::event(e);
}

void FrmFirmwareUpload::closeEvent(QCloseEvent* e)
{
    if (!done_) {
        // Ignoring the close keeps the dialog up while the update is still running.
        e->ignore();
        return;
    }
    tmrActivation_.stop();
    QDialog::closeEvent(e);
}

void FrmFirmwareUpload::reject()
{
    // Escape and other rejects are ignored until the update has finished.
    if (done_)
        QDialog::reject();
}

void FrmFirmwareUpload::tmrActivationTimer()
{
    if (started_)
        return;
    // Set first because the update pumps events. A timer tick or reactivation during the update
    // can reach this method again, and the flag makes that call return at once.
    started_ = true;
    tmrActivation_.stop();
    setCursor(Qt::BusyCursor);
    outcome_ = StartFirmwareUpdate();
    unsetCursor();
    done_ = true;
    // A true outcome accepts the dialog and a false one rejects it; either way exec() returns.
    done(*outcome_ ? QDialog::Accepted : QDialog::Rejected);
}

void FrmFirmwareUpload::tmrBlinkTimer()
{
    // Both labels follow the state of label 0, so they blink in step.
    const bool show = lblBlink_[0]->isHidden();
    lblBlink_[0]->setVisible(show);
    lblBlink_[1]->setVisible(show);
}

void FrmFirmwareUpload::hideBlink()
{
    tmrBlink_.stop();
    lblBlink_[0]->hide();
    lblBlink_[1]->hide();
}

void FrmFirmwareUpload::ShowPacketInfo()
{
    lblDataPacket_->show();
    lblPacketNumber_->show();
}

void FrmFirmwareUpload::HidePacketInfo()
{
    lblDataPacket_->hide();
    lblPacketNumber_->hide();
}

// The step count changes only when the total does. The repaints draw at once because events may
// run only now and then during the update. Each packet report also stops the blinking.
bool FrmFirmwareUpload::SetXmodemResults(int32_t totalBlocks, int32_t currentBlock, bool)
{
    if (pbMain_->Steps() != totalBlocks)
        pbMain_->setSteps(totalBlocks);
    pbMain_->setValue(currentBlock);
    pbMain_->repaint();
    lblPacketNumber_->setText(QString::number(currentBlock));
    lblPacketNumber_->repaint();
    hideBlink();
    return true;
}

void FrmFirmwareUpload::ShowSection(const std::string& caption)
{
    lblSection_->setText(QString::fromStdString(caption));
    lblSection_->repaint(); // the reset pause lets no events run: show the step now
}

void FrmFirmwareUpload::SetBlinking(bool on)
{
    if (on)
        tmrBlink_.start();
    else
        hideBlink();
}

void FrmFirmwareUpload::ClearProgress()
{
    pbMain_->setValue(0);
    lblPacketNumber_->setText("");
    repaint();
    // Runs pending events so the cleared bar shows before the next step begins.
    QCoreApplication::processEvents();
}

bool FrmFirmwareUpload::StartFirmwareUpdate()
{
    // The pump object exists for exactly as long as the update call.
    QtEventPump pump;
    return device::StartFirmwareUpdate(commMain_, comPort_, this);
}

bool ShowFirmwareUpload(QWidget* owner, int16_t comPort)
{
    FrmFirmwareUpload window(comPort, owner);
    window.exec();
    // Gives false when no update outcome was stored.
    return window.outcome().value_or(false);
}

} // namespace device
