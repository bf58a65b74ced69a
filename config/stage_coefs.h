// Taps designed on the PC for the Multiple Notch, Multiple Slot, Spectral Inverse and Hi-Res
// Graphic types: a desired response per frequency bin, turned into 1024 Hann-windowed FIR taps by
// the support library's CalculateIFFT.
#pragma once

#include "config/device_state.h"
#include "settings/config_model.h"
#include "settings/dsp_limits.h"

namespace config {

// True for the four types whose taps the PC designs.
bool IsPcDesignedType(int16_t type);

// Centre bin of a band at `hz`: hz * blockLength / sampleRate + 0.5, rounded ties to even.
long CentreBin(double hz, float blockLength, float sampleRate);

// Fills plane 0 of dev.IfftBuffer with 1 - g per bin (g = the stage's desired linear gain) for the
// stage's type. False, with the buffer untouched, for a type the PC does not design.
bool FillDesignBuffer(const settings::ConfigModel& m, const DspLimits& lim, DeviceState& dev, int stage);

// Plane 0 of dev.IfftBuffer turned into `taps` taps by the support library's transform. False,
// with one line on standard error naming the block, when the library cannot be had: a design
// then has no taps, and the program runs on.
bool TransformDesignBuffer(DeviceState& dev, int taps, int block);

// Designs the stage's taps into BlockCoefs(block) and marks them for sending when the stage's
// BuildRequested is set and its type is PC-designed; consumes BuildRequested in every case.
// Without the transform the block gets zero taps and nothing is marked for sending.
void SynthesizeStageCoefs(const settings::ConfigModel& m, const DspLimits& lim, DeviceState& dev, int stage,
                          int block);

} // namespace config
