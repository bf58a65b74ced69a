// What the configuration walk hands to the unit: numbered commands and the four bulk senders.
// The walk learns from the results what the unit's adaptive blocks and ASIF solutions hold after
// a resize, a broadband clear and a solution upload; a stand-in must answer as the link does.
#pragma once

#include <cstdint>

namespace config {

class ConfigSenders {
public:
    virtual ~ConfigSenders() = default;
    // One numbered command with a 16-bit value, answered within 2 seconds; true when the unit
    // acknowledged it.
    virtual bool IssueCommand(int command, std::uint16_t value) = 0;
    // The 96-byte parameter block of a device block and the synthesis command.
    virtual void SynthesizeOnboard(int block) = 0;
    // An equaliser stage (slot 1, 2) by its type.
    virtual void ConfigureEqStage(int slot, int type) = 0;
    // The PC-designed taps of a device block.
    virtual void SendFilterCoefficients(int block, int count) = 0;
    // The changed sections of a broadband stage's noise data block or ASIF record.
    virtual void UploadSpecSubValues(int slot) = 0;
    // The solution section goes only with withSolution, whatever was sent before; true when every
    // packet sent was acknowledged.
    virtual bool UploadAsifValues(int slot, bool withSolution) = 0;
    // The unit's filter of broadband slot 1..2 (0: of both) may change from here on: what the
    // link kept of it no longer holds.
    virtual void BroadbandFilterChanging(int slot) = 0;
};

// What the walk and the full configuration ask of the windows besides the link's own services
// (poll timer, display mode). The defaults do nothing, which is what a program without windows
// needs.
class ConfigUi {
public:
    virtual ~ConfigUi() = default;
    // The coefficient display refills its lists after a stage type or size changed.
    virtual void CoefDisplayInitialize() {}
    // The coefficient display follows the size of the stage it shows, however that size changed.
    virtual void CoefDisplayFollowSize() {}
    // Calls nest: the pointer is the hourglass until every true has had its false.
    virtual void SetBusyCursor(bool /*busy*/) {}
    // The main window's bandwidth and channel lists show the model's values, without their
    // click handlers starting another configuration; then its stage-count buttons follow.
    virtual void ShowBandwidthAndConfig(int /*bandwidthIndex*/, int /*channelConfig*/) {}
    virtual void ConfigureStages() {}
    // Redraw of the stage frames and reload of every configuration window.
    virtual void ConfigureBlocks() {}
    virtual void ConfigMasterControl() {}
};

} // namespace config
