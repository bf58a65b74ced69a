// The two broadband stages (device blocks 7 and 8): their block values, the data block or ASIF
// record prepared before an upload, the Stereo Linked copy, and the forced full resend after a
// change of type.
#pragma once

#include "config/device_shadow.h"
#include "config/device_state.h"
#include "settings/config_model.h"

#include <cstdint>

namespace config {

// Block 6 + b: mode, length code, input and output routing, amount and gain.
void ConfigureBroadbandStage(const settings::ConfigModel& m, DeviceState& dev, int b, int16_t type,
                             int16_t channelConfig);

// Before an upload: PreparedBroadband(b) for a noise-type stage; for an ASIF stage the record's
// rate, channel count and shaping curve in the model.
void PrepareBroadbandData(settings::ConfigModel& m, DeviceState& dev, int b);

// Copies broadband stage `src` to `dst` in the model (the caller sets BbType and BbActive of dst).
void CopyBroadbandStage(settings::ConfigModel& m, DeviceState& dev, int src, int dst);

// The stage's data and its amount and gain are sent in full at the next send.
void InvalidateBroadbandStage(DeviceState& dev, DeviceShadow& old, int b);

} // namespace config
