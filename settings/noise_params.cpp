/*
 * Builds, bounds, compares, presets and serialises the noise reducer's parameter record and the
 * broadband block that carries it. The two presets derive every field from the sample rate of a
 * bandwidth index. To find which preset a record stands for, the matching routines rebuild each
 * candidate and compare it. Comparing at 7 significant digits lets a record that went through the
 * text file still match. MatchNoiseParamsToBandwidth ties these together: it tests the record
 * against the smoothed presets of bandwidths 0..5, then rewrites it as a preset of the target
 * bandwidth. The text writer and reader walk the fields in the struct's order.
 */
#include "settings/noise_params.h"

#include "common/numeric.h"
#include "settings/app_error.h"
#include "settings/conversions.h"
#include "settings/value_stream.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace settings {

void InitBbData(BroadbandData& data, const NoiseParams& params, std::span<const float> values,
                long valuesLowerBound, int count)
{
    // Index of the last value supplied. With lower bound 0 and 132 values it is 131, which passes;
    // 133 values give 132, which is past the last bin and throws.
    const long upperBound = valuesLowerBound + static_cast<long>(values.size()) - 1;
    // Checked before anything is written, so a bad call leaves data whole.
    if (valuesLowerBound != 0 || count < 0 || count > NoiseEqValueCount || upperBound > NoiseEqValueCount - 1 ||
        static_cast<std::size_t>(count) > values.size()) {
        throw ApplicationError(errBroadbandBounds, "InitBbData in modBroadBand",
                               "Invalid noiseEqVals array bounds passed to InitBbData");
    }
    CopyNoiseParams(data.header, params);
    // Bins at or past count are zeroed. With count 20, bins 0..19 come from values[0..19] and bins
    // 20..131 become 0.0f.
    for (int i = 0; i < NoiseEqValueCount; ++i)
        data.noiseEqVals[i] = i < count ? values[static_cast<std::size_t>(i)] : 0.0f;
    data.spare576.fill(0);
}

void InvalidateBbData(BroadbandData& data)
{
    // controlFlag takes 0 here, while the other header fields take 9999.
    SetNoiseParams(data.header, 0, 9999, 9999.0f, 9999.0f, 9999.0f, 9999.0f, 9999.0f);
    data.noiseEqVals.fill(9999.0f);
    data.spare576.fill(0);
}

void SetNoiseParams(NoiseParams& rec, int16_t controlFlag, int16_t minimizationBuffers, float signalAveraging,
                    float averageSpectrum, float noiseAverage, float noiseEstCompensation,
                    float noiseSubtractionFloor)
{
    rec.controlFlag = controlFlag;
    rec.minimizationBuffers = minimizationBuffers;
    rec.signalAveraging = signalAveraging;
    rec.averageSpectrum = averageSpectrum;
    rec.noiseAverage = noiseAverage;
    rec.noiseEstCompensation = noiseEstCompensation;
    rec.noiseSubtractionFloor = noiseSubtractionFloor;
    // The spare bytes are zeroed because the defaulted == compares them too; leftover bytes would
    // make two equal settings differ.
    rec.spare28.fill(0);
}

void CopyNoiseParams(NoiseParams& dst, const NoiseParams& src) { dst = src; }

// The defaulted operator compares floats with ==, so a NaN field never matches, and +0.0 matches
// -0.0.
bool NoiseParamsEqual(const NoiseParams& a, const NoiseParams& b) { return a == b; }

void LimitNoiseParams(NoiseParams& rec)
{
    // The clamps work in place, one field at a time, with the ranges noted beside the fields in
    // the header.
    common::ClampLong(rec.controlFlag, 0, 1);
    common::ClampLong(rec.minimizationBuffers, 0, 100);
    common::ClampSingle(rec.signalAveraging, 0.0f, 1.0f);
    common::ClampSingle(rec.averageSpectrum, 0.0f, 1.0f);
    common::ClampSingle(rec.noiseAverage, 0.0f, 1.0f);
    common::ClampSingle(rec.noiseEstCompensation, 0.0f, 1.0f);
    common::ClampSingle(rec.noiseSubtractionFloor, 0.0f, 1.0f);
}

namespace {

void presetNoiseParams(NoiseParams& rec, int16_t bandwidthIndex, float base)
{
    // The rate is used twice. At 12000 Hz, k is 1, a equals base and n is 24. At 24000 Hz, k is
    // 0.5, a is sqrt(0.97), about 0.98489, for the off preset, and n is 48.
    const double fs = GetSampleRateHz(bandwidthIndex);
    const float k = static_cast<float>(12000.0 / fs);
    // a is chosen so that a raised to the power fs/12000 gives back base.
    const float a = static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(k)));
    const float q = static_cast<float>(fs / 12000.0);
    // roundEven rounds q*24 to an integer before the narrowing cast to int16_t.
    const auto n = static_cast<int16_t>(common::roundEven(static_cast<double>(q) * 24.0));
    // Both averaging fields take a. noiseAverage is 0, compensation 0.7, floor 1e-5 and
    // controlFlag 0 in either preset.
    SetNoiseParams(rec, 0, n, a, a, 0.0f, 0.7f, 1.0E-5f);
}

constexpr float smoothingOffBase = 0.97f;
constexpr float smoothingOnBase = 0.8988252878189087f;

// The value as a file written with 7 significant digits holds it.
bool equalAt7Digits(float a, float b)
{
    // 32 chars hold any float printed with 7 significant digits in general form, including sign,
    // point and exponent.
    char ba[32];
    char bb[32];
    const auto ra = std::to_chars(ba, ba + sizeof ba, a, std::chars_format::general, 7);
    const auto rb = std::to_chars(bb, bb + sizeof bb, b, std::chars_format::general, 7);
    return std::string_view(ba, static_cast<std::size_t>(ra.ptr - ba)) ==
           std::string_view(bb, static_cast<std::size_t>(rb.ptr - bb));
}

} // namespace

void DefaultNoiseParams(NoiseParams& rec, int16_t bandwidthIndex)
{
    presetNoiseParams(rec, bandwidthIndex, smoothingOffBase);
}

void SmoothedNoiseParams(NoiseParams& rec, int16_t bandwidthIndex)
{
    presetNoiseParams(rec, bandwidthIndex, smoothingOnBase);
}

bool IsSmoothedNoiseParams(const NoiseParams& rec, int16_t bandwidthIndex)
{
    NoiseParams preset{};
    SmoothedNoiseParams(preset, bandwidthIndex);
    // An exact match is tried first; the digit comparison only matters for records that went
    // through text.
    if (NoiseParamsEqual(rec, preset))
        return true;
    // Setup files written with 7 significant digits keep their smoothing.
    return rec.controlFlag == preset.controlFlag && rec.minimizationBuffers == preset.minimizationBuffers &&
           rec.spare28 == preset.spare28 && equalAt7Digits(rec.signalAveraging, preset.signalAveraging) &&
           equalAt7Digits(rec.averageSpectrum, preset.averageSpectrum) &&
           equalAt7Digits(rec.noiseAverage, preset.noiseAverage) &&
           equalAt7Digits(rec.noiseEstCompensation, preset.noiseEstCompensation) &&
           equalAt7Digits(rec.noiseSubtractionFloor, preset.noiseSubtractionFloor);
}

bool IsSmoothedNoiseParamsOfAnyBandwidth(const NoiseParams& rec)
{
    // Bandwidth indices 0 through 5 are tried in order, and the first match ends the search.
    for (int16_t bw = 0; bw <= 5; ++bw)
        if (IsSmoothedNoiseParams(rec, bw))
            return true;
    return false;
}

void MatchNoiseParamsToBandwidth(NoiseParams& rec, int16_t bandwidthIndex)
{
    // A record that matches no smoothed preset, including one whose values were edited, is
    // replaced by the default preset of the target bandwidth.
    if (IsSmoothedNoiseParamsOfAnyBandwidth(rec))
        SmoothedNoiseParams(rec, bandwidthIndex);
    else
        DefaultNoiseParams(rec, bandwidthIndex);
}

void WriteNoiseParams(ValueWriter& file, const NoiseParams& rec)
{
    file.writeLong(rec.controlFlag);
    file.writeLong(rec.minimizationBuffers);
    file.writeSingle(rec.signalAveraging);
    file.writeSingle(rec.averageSpectrum);
    file.writeSingle(rec.noiseAverage);
    file.writeSingle(rec.noiseEstCompensation);
    file.writeSingle(rec.noiseSubtractionFloor);
    // Each spare byte takes its own line. 2 longs plus 5 singles plus 20 bytes give the 27 lines
    // of NoiseParamsLines.
    for (uint8_t b : rec.spare28)
        file.writeByte(b);
}

long ReadNoiseParams(ValueReader& file, NoiseParams& rec)
{
    // Counts the lines actually taken. A field whose line is missing keeps what rec held.
    long read = 0;
    auto readLong = [&](int32_t& v) {
        if (!file.atEnd()) {
            v = file.readLong();
            ++read;
        }
    };
    auto readSingle = [&](float& v) {
        if (!file.atEnd()) {
            v = file.readSingle();
            ++read;
        }
    };
    readLong(rec.controlFlag);
    readLong(rec.minimizationBuffers);
    readSingle(rec.signalAveraging);
    readSingle(rec.averageSpectrum);
    readSingle(rec.noiseAverage);
    readSingle(rec.noiseEstCompensation);
    readSingle(rec.noiseSubtractionFloor);
    for (uint8_t& b : rec.spare28)
        if (!file.atEnd()) {
            b = file.readByte();
            ++read;
        }
    // A count of 0 means the file ended before the record, like an older, shorter file, and is not
    // marked. Any count from 1 to 26 means it ended inside the record.
    if (read > 0 && read < NoiseParamsLines)
        file.markCutShort();
    return read;
}

} // namespace settings
