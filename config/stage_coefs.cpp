/*
 * Turns the desired response of a PC-designed stage into FIR taps for one DSP block.
 * FillDesignBuffer picks a filler by stage type, and the filler writes 1 - g per bin into plane 0
 * of dev.IfftBuffer, so 1 means full rejection and 0 full pass. TransformDesignBuffer runs the
 * support library's transform over that plane. SynthesizeStageCoefs chains the two and copies
 * GeneralTaps taps into the block.
 */
#include "config/stage_coefs.h"

#include "common/numeric.h"
#include "device/support_binding.h"
#include "settings/conversions.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace config {

using namespace settings;

namespace {

constexpr long LastBin = IfftPlaneSize - 1;

// A band's bins lo..hi (clipped to the buffer) := value.
void markBand(DeviceState& dev, const DspLimits& lim, int stage, int16_t hz, int16_t width, float value)
{
    // Example: centre 100 with width 5 gives half 2 and bins 98..102. Width 4 gives 98.5 and
    // 101.5, rounded ties to even to 98 and 102, so the same five bins.
    const long centre = CentreBin(hz, lim.BlockLength[stage], lim.SampleRate);
    const double half = (width - 1) / 2.0;
    const long lo = std::max(0L, static_cast<long>(common::roundEven(centre - half)));
    const long hi = std::min(LastBin, static_cast<long>(common::roundEven(centre + half)));
    for (long k = lo; k <= hi; ++k)
        dev.IfftBuffer(0, k) = value;
}

void fillPlane(DeviceState& dev, long from, long to, float value)
{
    for (long k = from; k <= to; ++k)
        dev.IfftBuffer(0, k) = value;
}

// 1 - g for a gain in dB.
float rejected(double db)
{
    // Example: -6 dB gives g of about 0.501 and a stored value of about 0.499; 0 dB gives 0, which
    // passes the bin.
    return static_cast<float>(1.0 - std::pow(10.0, db / 20.0));
}

void fillMultipleNotch(const ConfigModel& m, const DspLimits& lim, DeviceState& dev, int stage)
{
    // Notches mark their bands for rejection on a plane that otherwise passes; an entry whose
    // frequency is 0 is skipped.
    dev.IfftBuffer.fill(0.0f);
    for (int i = 1; i <= 16; ++i)
        if (m.MNotchFreq(stage, i) != 0)
            markBand(dev, lim, stage, m.MNotchFreq(stage, i), m.MNotchWidth(stage, i), 1.0f);
}

void fillMultipleSlot(const ConfigModel& m, const DspLimits& lim, DeviceState& dev, int stage)
{
    // The opposite of the notch plane: everything is rejected except the slot bands, which pass.
    fillPlane(dev, 0, LastBin, 1.0f);
    bool anyOn = false;
    for (int i = 1; i <= 16; ++i) {
        if (m.MSlotFreq(stage, i) != 0) {
            anyOn = true;
            markBand(dev, lim, stage, m.MSlotFreq(stage, i), m.MSlotWidth(stage, i), 0.0f);
        }
    }
    if (!anyOn) {
        // No slot: pass everything.
        const auto used = static_cast<long>(lim.BlockLength[stage]) - 1;
        // Only bins below the stage's block length are opened; bins from BlockLength up stay at 1.
        fillPlane(dev, 0, std::min(used, LastBin), 0.0f);
    }
}

// Analyser line k lies at (k + 1) * SampleRate / 1024, so it goes to bin k + 1.
void fillSpectralInverse(const ConfigModel& m, DeviceState& dev, int stage)
{
    for (int k = 0; k <= 459; ++k)
        dev.IfftBuffer(0, k + 1) = m.SifCurve(stage, k);
    // Bins 0..460 hold curve values until the loop below converts them, while bins from 461 up
    // stay at full rejection, unconverted.
    dev.IfftBuffer(0, 0) = dev.IfftBuffer(0, 1);
    fillPlane(dev, 461, LastBin, 1.0f);
    for (int k = 0; k <= 460; ++k)
        dev.IfftBuffer(0, k) = rejected(dev.IfftBuffer(0, k));
}

void fillHiResGraphic(const ConfigModel& m, DeviceState& dev, int stage)
{
    for (int k = 0; k <= 459; ++k)
        dev.IfftBuffer(0, k) = static_cast<float>(1.0 - CurveDbToGain(m.HiResCurve(stage, k)));
    fillPlane(dev, 460, LastBin, 1.0f);
}

} // namespace

bool IsPcDesignedType(int16_t type)
{
    return type == ftMultipleNotch || type == ftMultipleSlot || type == ftSpectralInverse ||
           type == ftHiResGraphic;
}

long CentreBin(double hz, float blockLength, float sampleRate)
{
    double bin = hz * blockLength / sampleRate + 0.5;
    // Only a rate not yet derived (0) gets here; it must not become an undefined conversion.
    if (std::isnan(bin))
        bin = 0.0;
    // Clamping turns an infinite bin (positive hz over a zero rate) into 1e9 so the conversion is
    // defined. Example: 1000 Hz, block 1024 and rate 48000 give 21.83, so bin 22.
    return static_cast<long>(common::roundEven(std::clamp(bin, -1e9, 1e9)));
}

bool FillDesignBuffer(const ConfigModel& m, const DspLimits& lim, DeviceState& dev, int stage)
{
    switch (m.StageType[stage]) {
    case ftMultipleNotch: fillMultipleNotch(m, lim, dev, stage); return true;
    case ftMultipleSlot: fillMultipleSlot(m, lim, dev, stage); return true;
    case ftSpectralInverse: fillSpectralInverse(m, dev, stage); return true;
    case ftHiResGraphic: fillHiResGraphic(m, dev, stage); return true;
    default: return false;
    }
}

bool TransformDesignBuffer(DeviceState& dev, int taps, int block)
{
    try {
        // Only SupportLibraryError is caught; any other exception passes to the caller.
        device::CalculateIFFT(static_cast<int16_t>(taps), support::fwHann, dev.IfftBuffer.data());
        return true;
    } catch (const device::SupportLibraryError& e) {
        std::cerr << "Block " << block << " has no filter: " << e.what() << '\n';
        return false;
    }
}

void SynthesizeStageCoefs(const ConfigModel& m, const DspLimits& lim, DeviceState& dev, int stage, int block)
{
    // Cleared first so that a stage that is not built, or a design that fails, leaves nothing
    // pending. This also replaces the value that configurePcDesigned set.
    dev.CoefsPending[block] = 0;
    if (dev.BuildRequested[stage] != 0 && FillDesignBuffer(m, lim, dev, stage)) {
        const bool designed = TransformDesignBuffer(dev, GeneralTaps, block);
        // A failed transform leaves zeros in the block rather than its older taps.
        for (int k = 0; k < GeneralTaps; ++k)
            dev.BlockCoefs(block, k) = designed ? dev.IfftBuffer(0, k) : 0.0f;
        dev.CoefsPending[block] = designed ? -1 : 0;
    }
    dev.BuildRequested[stage] = 0;
}

} // namespace config
