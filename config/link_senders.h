// The senders of the configuration walk over the real link, and the program's own instances of
// everything a pass needs.
#pragma once

#include "config/send_config.h"

namespace config {

class LinkSenders : public ConfigSenders {
public:
    LinkSenders(settings::ConfigModel& m, DeviceState& dev, const DspLimits& lim, DeviceShadow& old)
        : m_(m), dev_(dev), lim_(lim), old_(old)
    {
    }
    bool IssueCommand(int command, std::uint16_t value) override;
    void SynthesizeOnboard(int block) override;
    void ConfigureEqStage(int slot, int type) override;
    void SendFilterCoefficients(int block, int count) override;
    void UploadSpecSubValues(int slot) override;
    bool UploadAsifValues(int slot, bool withSolution) override;
    void BroadbandFilterChanging(int slot) override;

private:
    settings::ConfigModel& m_;
    DeviceState& dev_;
    const DspLimits& lim_;
    DeviceShadow& old_;
};

// The windows the program installs (no windows: nothing happens), also behind the hourglass of
// the per-filter settings files; returns the previous ones.
ConfigUi& Ui();
ConfigUi* setConfigUi(ConfigUi* ui);

// The hourglass of the installed windows for the life of the object.
class BusyPointer {
public:
    BusyPointer() : BusyPointer(Ui()) {}
    // The hourglass of the windows a step was handed.
    explicit BusyPointer(ConfigUi& ui) : ui_(ui) { ui_.SetBusyCursor(true); }
    ~BusyPointer() { ui_.SetBusyCursor(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    ConfigUi& ui_;
};

// The process-wide model, limits, device values and shadow, sent over the link.
SendContext ProgramContext();
// The same around another model (a copy the caller commits, a model being saved).
SendContext ProgramContextFor(settings::ConfigModel& m);

// SendDeviceConfig and ConfigureDevice on the program's instances; the full configuration reads
// status bit 9 from the link's status data.
void SendDeviceConfig(int mode);
void ConfigureDevice(bool fit);

// Hooks the device configuration into the link (the full configuration after a change of
// status bit 9) and into the setup files (their adaptive coefficient blocks). The program calls
// it once at start-up.
void InstallDeviceConfiguration();

} // namespace config
