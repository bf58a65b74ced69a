// Mapping of the general stages onto device blocks 1..6 and derivation of every block's values.
// Mono: block = stage. Stereo: left stage s (1..3) on block 2s - 1, right stage s + 3 on block 2s.
#pragma once

#include "config/device_shadow.h"
#include "config/device_state.h"
#include "settings/config_model.h"
#include "settings/dsp_limits.h"

#include <cstdint>

namespace config {

// Every edit of any general stage rebuilds all six at the next send (only differences are sent).
void FlagAllStagesChanged(DeviceState& dev);

// True for the Ref Canceller and the 1-Ch Adaptive types.
bool IsAdaptiveType(int16_t type);
// True for the types whose filter the unit designs from design values.
bool IsUnitDesignedType(int16_t type);

// Device block of a general stage for the channel configuration.
int BlockOfStage(int16_t channelConfig, int stage);

// Fills block `block` from general stage `stage` by its filter type; pair is 0 in Mono, 1 in stereo.
// Clamps an out-of-range attenuation or comb depth of the stage in the model.
void ConfigureFilterStage(settings::ConfigModel& m, const DspLimits& lim, DeviceState& dev, int stage,
                          int block, int16_t type, int16_t pair);

// Stereo Linked: copies the per-stage settings (and the change flag) of stage `from` to `to`.
void CopyStageSettings(settings::ConfigModel& m, DeviceState& dev, int from, int to);

// Stereo Linked with a Compressor/Expander equaliser 1: row 10 takes row 9's six compressor
// values, so that both channels compress alike. Nothing otherwise.
void LinkEqualiserCompressor(settings::ConfigModel& m);

// Stereo Linked: copies to the right channel now what the next send's link would copy from the
// left (changed stages, equaliser 1, broadband stage 1). The change flags stay set, so that send
// still rebuilds and sends both channels. Nothing in the other modes.
void LinkPendingCopies(settings::ConfigModel& m, DeviceState& dev, const DeviceShadow& old);

// Derives every block from the model at the start of a send: rebuilds the changed general stages,
// links the right channel to the left one in Stereo Linked (in the model), configures the
// broadband blocks, unsets adapt-rate shadows whose freeze state changed, and derives the
// equaliser routing and the analyser tap codes.
void BuildDeviceStages(settings::ConfigModel& m, const DspLimits& lim, DeviceState& dev, DeviceShadow& old);

} // namespace config
