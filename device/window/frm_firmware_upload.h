// The modal "Firmware Update" window. It starts the update by itself a second after it is shown,
// shows the step that runs, the progress of each section and a blinking "Communicating", reports the
// outcome in a message box and closes itself. It has no close box and no buttons: an upload must not
// be cut off half-way. The caller closes the normal link first so that the port is free.
#pragma once

#include <QDialog>
#include <QTimer>

#include "common/object_registry.h"
#include "device/firmware.h"
#include "device/window/serial_firmware_port.h"

class QGroupBox;
class QLabel;
class QWidget;

namespace common {
class ProgressBar;
}

namespace device {

class FrmFirmwareUpload : public QDialog, public FirmwareUpdateDisplay {
    Q_OBJECT

public:
    FrmFirmwareUpload(int16_t comPort, QWidget* owner = nullptr);
    ~FrmFirmwareUpload() override;

    void ShowPacketInfo();
    void HidePacketInfo();
    bool SetXmodemResults(int32_t totalBlocks, int32_t currentBlock, bool failed) override;
    bool StartFirmwareUpdate();

    // How the update ended: nothing until it has run.
    std::optional<bool> outcome() const { return outcome_; }

    // --- what the update shows ---
    void ShowSection(const std::string& caption) override;
    void SetBlinking(bool on) override;
    void ClearProgress() override;

    common::ProgressBar* pbMain() const { return pbMain_; }
    QLabel* lblSection() const { return lblSection_; }
    QLabel* lblBlink(int index) const { return lblBlink_[index]; }
    QLabel* lblPort() const { return lblPort_; }
    QLabel* lblDataPacket() const { return lblDataPacket_; }
    QLabel* lblPacketNumber() const { return lblPacketNumber_; }
    QTimer& tmrBlink() { return tmrBlink_; }
    QTimer& tmrActivation() { return tmrActivation_; }
    SerialFirmwarePort& commMain() { return commMain_; }

public slots:
    void reject() override; // Esc does not close it

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void tmrActivationTimer();
    void tmrBlinkTimer();
    void hideBlink();

    common::LiveObject live_{"FrmFirmwareUpload"};
    int16_t comPort_;
    bool started_ = false;
    bool done_ = false;
    std::optional<bool> outcome_;
    SerialFirmwarePort commMain_;
    QTimer tmrBlink_;
    QTimer tmrActivation_;
    QGroupBox* fraProgress_;
    common::ProgressBar* pbMain_;
    QLabel* lblPort_;
    QLabel* lblDataPacket_;
    QLabel* lblPacketNumber_;
    QWidget* picture1_;
    QLabel* lblBlink_[2];
    QLabel* lblSection_;
    QLabel* label2_;
    QLabel* lblWarning_;
};

// Shows the firmware window modally over owner and runs the whole update on COM port comPort;
// true when the update succeeded. The normal link must be closed and polling stopped before.
bool ShowFirmwareUpload(QWidget* owner, int16_t comPort);

} // namespace device
