// Brings the unit in line with the configuration model: derives the device values, then walks
// a fixed list of them in a fixed order and sends each one that differs from the shadow copy.
// The shadow takes every value right after its attempt, whatever the outcome.
#pragma once

#include "config/config_senders.h"
#include "config/device_shadow.h"
#include "config/device_state.h"
#include "settings/config_model.h"
#include "settings/dsp_limits.h"

#include <cstdint>

namespace config {

// Everything one pass reads and writes.
struct SendContext {
    settings::ConfigModel& model;
    DspLimits& limits;
    DeviceState& device;
    DeviceShadow& shadow;
    ConfigSenders& senders;
    ConfigUi& ui;
};

// A full send resizes every block, so it always designs the program-designed stages again: a
// full send that kept their taps would leave those blocks empty.
enum SendMode : int {
    smChanges = 0, // send what changed
    smFull = 2,    // full send with the PC-designed taps designed and sent
};

void SendDeviceConfig(SendContext& ctx, int mode);

// Unsets every shadow value so that the next pass sends everything.
void InvalidateDeviceShadow(DeviceState& dev, DeviceShadow& old);

// The poll tick's countdown: 5 means "send the pending changes"; every send leaves it at 0.
std::int16_t& RefreshCountdown();

} // namespace config
