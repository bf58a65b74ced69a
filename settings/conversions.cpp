/*
 * Converts between the model's stored encodings (Q15 words, Q4 gains, table indices) and the dB,
 * percent and hertz values the windows show, and maps a bandwidth index to its rates and analyser
 * label. Each function is a stateless formula or lookup, apart from the overload that reads the
 * shared Model().
 */
#include "settings/conversions.h"

#include "common/numeric.h"
#include "settings/config_model.h"

#include <algorithm>
#include <cmath>

namespace settings {

using common::saturateToInt16;

// For example, q = 16384 gives 20 log10(0.5), about -6.02 dB, and q = -32768 gives 20 log10(2),
// about +6.02 dB.
float ReductionToDb(int16_t q)
{
    // 1 - q / 32768 lies in (0, 2] for every 16-bit word.
    return static_cast<float>(20.0 * common::Log10(1.0 - q / 32768.0));
}

double Q15ToPercent(int16_t q) { return q / 32767.0 * 100.0; }

// For example, f = 1.0 gives 32767, the full-scale word; f = -1.0 gives -32767.
int16_t PercentToQ15(float f) { return saturateToInt16(static_cast<double>(f) * 32767.0); }

int16_t DbToQ4Gain(float g)
{
    if (std::isnan(g))
        return 0;
    // For example, 0 dB gives 16 (unity) and 6 dB gives 1.995 x 16, about 31.9, so 32.
    return saturateToInt16(std::pow(10.0, static_cast<double>(g) / 20.0) * 16.0);
}

float Q4GainToDb(int16_t v)
{
    // A value of 0 or below is floored to 1, so the lowest result is 20 log10(1/16), about -24.08
    // dB, and the log never sees zero.
    const int16_t level = v > 0 ? v : int16_t{1};
    return static_cast<float>(20.0 * common::Log10(level / 16.0));
}

double CurveDbToGain(float dB)
{
    if (!std::isfinite(dB))
        return 1.0;
    return std::pow(10.0, std::clamp(dB, -60.0f, 0.0f) / 20.0);
}

float GetLimiterThresholdDb(double index)
{
    // The index is compared exactly, so a fractional value such as 0.5 falls through to -15 dB.
    if (index == 0)
        return -6.0f;
    if (index == 1)
        return -9.0f;
    if (index == 2)
        return -12.0f;
    return -15.0f;
}

int32_t GetSampleRateHz(int16_t index)
{
    switch (index) {
    case 0: return 7200;
    case 1: return 12000;
    case 2: return 14400;
    case 3: return 18000;
    case 4: return 24000;
    default: return 36000;
    }
}

int32_t GetBandwidthHz(int16_t index)
{
    switch (index) {
    case 0: return 3200;
    case 1: return 5400;
    case 2: return 6500;
    case 3: return 8000;
    case 4: return 10500;
    default: return 16000;
    }
}

void GetSampleRateAndBandwidth(const ConfigModel& m, int16_t& bandwidth, float& sampleRate)
{
    // Both values come from the same BandwidthIndex; 16000, the largest bandwidth, still fits the
    // int16_t.
    bandwidth = static_cast<int16_t>(GetBandwidthHz(m.BandwidthIndex));
    sampleRate = static_cast<float>(GetSampleRateHz(m.BandwidthIndex));
}

void GetSampleRateAndBandwidth(int16_t& bandwidth, float& sampleRate)
{
    GetSampleRateAndBandwidth(Model(), bandwidth, sampleRate);
}

std::string GetSpectrumTopFreqText(int16_t index)
{
    switch (index) {
    case 1: return "5391";
    case 2: return "6469";
    case 3: return "8086";
    case 4: return "10781";
    case 5: return "16172";
    default: return "3234";
    }
}

} // namespace settings
