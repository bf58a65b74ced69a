// What the device link uses of the main window and the display windows. The ui implements this
// interface and installs it; without one, a plain instance keeps the values so that core code and
// tests run headless.
#pragma once

#include <cstdint>
#include <string>

namespace device {

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // The poll timer tmrBargraph.
    virtual void setPollTimerEnabled(bool enabled) = 0;
    virtual bool pollTimerEnabled() const = 0;
    virtual int pollTimerInterval() const = 0;  // milliseconds

    // Tag of the status-icon timer tmrIcon: "1" connected, "2" closed or lost.
    virtual void setStatusIconTag(const std::string& tag) = 0;
    virtual std::string statusIconTag() const = 0;

    // The Settings menu's mnuConnect and mnuDisconnect.
    virtual void setConnectMenuEnabled(bool enabled) = 0;
    virtual void setDisconnectMenuEnabled(bool enabled) = 0;

    // Caption of the COM port menu entry mnuComSelect(port), "COM1" to "COM9".
    virtual std::string comMenuCaption(int port) const = 0;

    // DisplayMode (DisplayKind): 0 level bars only, 1 coefficients, 2 spectrum, 3 audio spectrum, 4 ASIF trace.
    virtual void setDisplayMode(int16_t mode) = 0;
    virtual int16_t displayMode() const = 0;

    // The broadband slot whose window is open (CurrentBroadband, 1..2).
    virtual int16_t currentBroadband() const = 0;

    // Hide the spectrum analyser and the coefficient display and stop their timers.
    virtual void hideDisplayWindows() = 0;

    // Let the user interface handle pending events.
    virtual void doEvents() = 0;

    // A link exchange has gone on for a while (called again every few tens of milliseconds while
    // it lasts): show the busy cursor, close open menus and lists, and repaint the windows without
    // letting timers run or the user's input act (it waits for the end of the exchange);
    // waitingFor names the try that has waited long (empty: none, the link's own text).
    // linkWaitEnded undoes it once the event loop runs again (the next wait of the same exchange
    // may follow at once).
    virtual void linkWaitBusy(const std::string& /*waitingFor*/) {}
    virtual void linkWaitEnded() {}
};

// Keeps what it is told; the poll timer's interval is 50 ms.
class PlainMainWindowServices : public MainWindowServices {
public:
    void setPollTimerEnabled(bool enabled) override { pollTimerEnabled_ = enabled; }
    bool pollTimerEnabled() const override { return pollTimerEnabled_; }
    int pollTimerInterval() const override { return pollTimerInterval_; }
    void setStatusIconTag(const std::string& tag) override { statusIconTag_ = tag; }
    std::string statusIconTag() const override { return statusIconTag_; }
    void setConnectMenuEnabled(bool enabled) override { connectMenuEnabled_ = enabled; }
    void setDisconnectMenuEnabled(bool enabled) override { disconnectMenuEnabled_ = enabled; }
    std::string comMenuCaption(int port) const override { return "COM" + std::to_string(port); }
    void setDisplayMode(int16_t mode) override { displayMode_ = mode; }
    int16_t displayMode() const override { return displayMode_; }
    int16_t currentBroadband() const override { return currentBroadband_; }
    void hideDisplayWindows() override {}
    void doEvents() override {}

    bool connectMenuEnabled() const { return connectMenuEnabled_; }
    bool disconnectMenuEnabled() const { return disconnectMenuEnabled_; }
    void setPollTimerInterval(int ms) { pollTimerInterval_ = ms; }
    void setCurrentBroadband(int16_t slot) { currentBroadband_ = slot; }

private:
    bool pollTimerEnabled_ = false;
    int pollTimerInterval_ = 50;
    std::string statusIconTag_;
    bool connectMenuEnabled_ = true;
    bool disconnectMenuEnabled_ = false;
    int16_t displayMode_ = 0;
    int16_t currentBroadband_ = 1;
};

// The installed services (a PlainMainWindowServices until the ui installs its own).
MainWindowServices& MainWindow();
// Installs services (nullptr: the plain instance again) and returns the previous ones.
MainWindowServices* setMainWindowServices(MainWindowServices* services);

} // namespace device
