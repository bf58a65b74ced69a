// Conversions between the model's stored units and the units the windows show, and the
// tables that map a bandwidth setting to its sample rate, bandwidth and analyser scale.
#pragma once

#include <cstdint>
#include <string>

namespace settings {

struct ConfigModel;

// 20 log10(1 - q / 32768): a Q15 reduction word in dB.
float ReductionToDb(int16_t q);
// q / 32767 x 100.
double Q15ToPercent(int16_t q);
// round(f x 32767) for a fraction f; saturates at the 16-bit limits, NaN gives 0.
int16_t PercentToQ15(float f);
// round(10^(g / 20) x 16); saturates at 32767 (above about 66 dB), NaN gives 0.
int16_t DbToQ4Gain(float g);
// 20 log10(v / 16); a value of 0 or below counts as the lowest gain, 1.
float Q4GainToDb(int16_t v);
// 10^(dB / 20) of a point of a drawn curve: the point is limited to -60..0 dB first and one
// that is not a number counts as 0 dB, so a design never works on an unfinished curve's values.
double CurveDbToGain(float dB);

// 0 -> -6, 1 -> -9, 2 -> -12, anything else -> -15 dB.
float GetLimiterThresholdDb(double index);
// Out-of-range indices give the last entry (36000 Hz, 16000 Hz).
int32_t GetSampleRateHz(int16_t index);
int32_t GetBandwidthHz(int16_t index);
// Bandwidth in Hz and sample rate of the model's BandwidthIndex.
void GetSampleRateAndBandwidth(const ConfigModel& m, int16_t& bandwidth, float& sampleRate);
void GetSampleRateAndBandwidth(int16_t& bandwidth, float& sampleRate);
// Frequency of analyser line 460 in whole hertz; "3234" for index 0 and anything outside 1..5.
std::string GetSpectrumTopFreqText(int16_t index);

} // namespace settings
