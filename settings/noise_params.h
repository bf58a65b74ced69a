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

} // namespace settings
