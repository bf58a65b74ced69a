// What the device link and the device configuration use of the main window, implemented on it,
// and their installation for the life of the main window.
#pragma once

#include "config/config_senders.h"
#include "device/main_window_services.h"
#include "main/link_busy_look.h"

namespace master {

class MasterControl;

class MasterServices : public device::MainWindowServices, public config::ConfigUi {
public:
    explicit MasterServices(MasterControl& window);

    // device::MainWindowServices
    void setPollTimerEnabled(bool enabled) override;
    bool pollTimerEnabled() const override;
    int pollTimerInterval() const override;
    void setStatusIconTag(const std::string& tag) override;
    std::string statusIconTag() const override;
    void setConnectMenuEnabled(bool enabled) override;
    void setDisconnectMenuEnabled(bool enabled) override;
    std::string comMenuCaption(int port) const override;
    void setDisplayMode(int16_t mode) override;
    int16_t displayMode() const override;
    int16_t currentBroadband() const override;
    void hideDisplayWindows() override;
    void doEvents() override;
    void linkWaitBusy(const std::string& waitingFor) override;
    void linkWaitEnded() override;

    // config::ConfigUi
    void CoefDisplayInitialize() override;
    void CoefDisplayFollowSize() override;
    void SetBusyCursor(bool busy) override;
    void ShowBandwidthAndConfig(int bandwidthIndex, int channelConfig) override;
    void ConfigureStages() override;
    void ConfigureBlocks() override;
    void ConfigMasterControl() override;

private:
    MasterControl& w_;
    std::string shownWait_; // the try the window names while the link waits
    LinkBusyLook busyLook_;
};

// Installs the services of a main window into the device link and the device configuration,
// lets the link run the full configuration, and makes the setup files carry the adaptive
// coefficients; undoes all of it when it goes.
class InstalledServices {
public:
    explicit InstalledServices(MasterControl& window);
    ~InstalledServices();
    InstalledServices(const InstalledServices&) = delete;
    InstalledServices& operator=(const InstalledServices&) = delete;

private:
    MasterServices services_;
    device::MainWindowServices* previousLink_;
    config::ConfigUi* previousUi_;
};

} // namespace master
