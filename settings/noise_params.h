// The noise reducer's parameter record and the broadband data block sent to the unit.
// Field order is the same in memory, in files and on the wire; the wire form is little-endian.
#pragma once

#include "common/indexed_array.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace settings {

struct NoiseParams {
    int32_t controlFlag;          // 0 or 1; no window edits it
    int32_t minimizationBuffers;  // 0..100
    float signalAveraging;        // 0..1
    float averageSpectrum;        // 0..1
    float noiseAverage;           // 0..1
    float noiseEstCompensation;   // 0..1
    float noiseSubtractionFloor;  // 0..1
    std::array<uint8_t, 20> spare28;

    bool operator==(const NoiseParams&) const = default;
};

static_assert(sizeof(NoiseParams) == 48);
static_assert(offsetof(NoiseParams, controlFlag) == 0);
static_assert(offsetof(NoiseParams, minimizationBuffers) == 4);
static_assert(offsetof(NoiseParams, signalAveraging) == 8);
static_assert(offsetof(NoiseParams, averageSpectrum) == 12);
static_assert(offsetof(NoiseParams, noiseAverage) == 16);
static_assert(offsetof(NoiseParams, noiseEstCompensation) == 20);
static_assert(offsetof(NoiseParams, noiseSubtractionFloor) == 24);
static_assert(offsetof(NoiseParams, spare28) == 28);

constexpr int NoiseEqValueCount = 132;

struct BroadbandData {
    NoiseParams header;
    common::IndexedArray<float, 0, NoiseEqValueCount - 1> noiseEqVals;  // one value per bin
    std::array<uint8_t, 192> spare576;

    bool operator==(const BroadbandData&) const = default;
};

static_assert(sizeof(BroadbandData) == 768);
static_assert(offsetof(BroadbandData, header) == 0);
static_assert(offsetof(BroadbandData, noiseEqVals) == 48);
static_assert(offsetof(BroadbandData, spare576) == 576);

// Wire images (little-endian, field by field).
constexpr std::size_t NoiseParamsSize = 48;
constexpr std::size_t BroadbandDataSize = 768;
void WriteBytes(const NoiseParams& rec, std::span<uint8_t, NoiseParamsSize> out);
void ReadBytes(NoiseParams& rec, std::span<const uint8_t, NoiseParamsSize> in);
void WriteBytes(const BroadbandData& rec, std::span<uint8_t, BroadbandDataSize> out);
void ReadBytes(BroadbandData& rec, std::span<const uint8_t, BroadbandDataSize> in);
std::array<uint8_t, NoiseParamsSize> ToBytes(const NoiseParams& rec);
std::array<uint8_t, BroadbandDataSize> ToBytes(const BroadbandData& rec);

// ---- Routines of the noise records ---------------------------------------------------------

class ValueWriter;
class ValueReader;

// Fills data from params and the first count values (values[0] is bin 0); the rest of the bins
// and the spare bytes become 0. A values range that does not start at 0, ends beyond bin 131 or
// holds fewer than count values, or a count outside 0..132, raises ApplicationError
// errBroadbandBounds and changes nothing.
void InitBbData(BroadbandData& data, const NoiseParams& params, std::span<const float> values,
                long valuesLowerBound, int count);
template <long Lo, long Hi>
void InitBbData(BroadbandData& data, const NoiseParams& params, const common::IndexedArray<float, Lo, Hi>& values,
                int count)
{
    InitBbData(data, params, std::span<const float>(values.items), Lo, count);
}

// Marks every field as never sent (9999 / 9999.0).
void InvalidateBbData(BroadbandData& data);
void SetNoiseParams(NoiseParams& rec, int16_t controlFlag, int16_t minimizationBuffers, float signalAveraging,
                    float averageSpectrum, float noiseAverage, float noiseEstCompensation,
                    float noiseSubtractionFloor);
void CopyNoiseParams(NoiseParams& dst, const NoiseParams& src);
// Every field and spare byte equal; Singles by value.
bool NoiseParamsEqual(const NoiseParams& a, const NoiseParams& b);
void LimitNoiseParams(NoiseParams& rec);
// The two presets of a bandwidth: "smoothing off" and "smoothing on".
void DefaultNoiseParams(NoiseParams& rec, int16_t bandwidthIndex);
void SmoothedNoiseParams(NoiseParams& rec, int16_t bandwidthIndex);
bool IsSmoothedNoiseParams(const NoiseParams& rec, int16_t bandwidthIndex);
// The smoothed preset of any bandwidth: a record made at another rate keeps the user's choice.
bool IsSmoothedNoiseParamsOfAnyBandwidth(const NoiseParams& rec);
// The record as the unit at bandwidthIndex must get it: the smoothed preset of that bandwidth
// where the record is the smoothed preset of any bandwidth, else the default preset.
void MatchNoiseParamsToBandwidth(NoiseParams& rec, int16_t bandwidthIndex);

// The 27-line text form. The reader takes each value only while the file is not at its end;
// fields without a line keep their contents. It gives the number of lines it read and marks the
// file cut short when the file ended inside the record. A value that does not convert throws
// ValueFormatError.
constexpr long NoiseParamsLines = 27;
void WriteNoiseParams(ValueWriter& file, const NoiseParams& rec);
long ReadNoiseParams(ValueReader& file, NoiseParams& rec);

} // namespace settings
