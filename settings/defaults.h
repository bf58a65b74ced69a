// The model's defaults and the rules that keep every value in its legal range. The rules never
// report anything: an out-of-range value is replaced in place.
#pragma once

#include "common/indexed_array.h"

#include <cstdint>

namespace config {
struct DspLimits;
}

namespace settings {

struct ConfigModel;

// Sets the defaults, then ValidateStageLimits. Members outside its list keep their values
// (zero at program start). Link and derived device state is left alone: it starts out
// reset at program start and must survive the setup loads that call this.
void InitSettings(ConfigModel& m, const config::DspLimits& limits);
void InitSettings();

// Limits the values whose ranges do not depend on the DSP fit. The multiple notch and slot
// frequencies are limited by the bandwidth of the (clamped) BandwidthIndex.
void ValidateSettings(ConfigModel& m);
void ValidateSettings();

// ValidateSettings, then the per-stage limits that depend on the bandwidth in Hz and the
// stage sizes of the last DSP fit.
void ValidateStageLimits(ConfigModel& m, const config::DspLimits& limits);
void ValidateStageLimits();

// Horizontal positions (twips) of the points of printed curve graphs.
const common::IndexedArray<int16_t, 0, 512>& SifCurveX();
const common::IndexedArray<int16_t, 0, 114>& SpectralCurveX();
const common::IndexedArray<int16_t, 0, 459>& HiResCurveX();

} // namespace settings
