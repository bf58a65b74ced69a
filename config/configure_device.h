// The full configuration of the unit: structural settings into range, the DSP limits of the
// bandwidth, the fit of long adaptive filters (or one DSP stage per stage), the broadband
// presets, the block lengths and rates, the model's clamp to the new limits, and a send of
// everything.
#pragma once

#include "config/send_config.h"

namespace config {

// fit: run the fit of the adaptive filters; without it every stage gets one DSP stage.
// statusBit9 is the unit's status bit that selects the alternative rate code at 11 kHz.
// Unless the pass changes the bandwidth without the fit, every frozen adaptive filter and ASIF
// solution is on the unit again at its end (kept_filters.h), but sentByCaller's filter, which
// the caller sends itself. newerTaken: the caller has just read back what the unit adapted
// (the change of the stages in use does, before the mode changes).
void ConfigureDevice(SendContext& ctx, bool fit, bool statusBit9, int16_t sentByCaller = 0, bool newerTaken = false);

// Noise reducer presets after the bandwidth may have changed: a record equal to the smoothed
// preset of any bandwidth gets the smoothed preset of the current one, any other the default
// preset, whatever ran before; then each ASIF record is limited.
void NormaliseBroadbandRecords(settings::ConfigModel& m);

} // namespace config
