// The ASIF record of a broadband stage. Field order is the same in memory, in files and on
// the wire; the wire form is little-endian.
#pragma once

#include "common/indexed_array.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace settings {

constexpr int AsifCurvePoints = 512;
using AsifCurve = common::IndexedArray<float, 0, AsifCurvePoints - 1>;

struct AsifSettings {
    int32_t alwaysOne;    // always 1
    int32_t nyquistHz;    // half the sample rate
    int32_t channels;     // 2 in Stereo Linked, else 1
    float adaptRate;      // 0.0001..1.0
    int32_t adaptOn;      // 1 / 0
    int32_t operation;    // AsifOperation
    int32_t lowerHz;      // band limits, Hz
    int32_t upperHz;
    int32_t autoGain;     // 1 / 0
    std::array<uint8_t, 8> spare36;
    int32_t outputShape;  // OutputShapeType
    AsifCurve shapingCurve;  // desired output shape, linear gain per bin
    std::array<uint8_t, 16> spare2096;
    AsifCurve solutionData;  // the adapted solution, read back from the unit
    std::array<uint8_t, 16> spare4160;
    float tailValue;      // sent to the unit, not kept in files
    std::array<uint8_t, 44> spare4180;

    bool operator==(const AsifSettings&) const = default;
};

static_assert(sizeof(AsifSettings) == 4224);
static_assert(offsetof(AsifSettings, alwaysOne) == 0);
static_assert(offsetof(AsifSettings, nyquistHz) == 4);
static_assert(offsetof(AsifSettings, channels) == 8);
static_assert(offsetof(AsifSettings, adaptRate) == 12);
static_assert(offsetof(AsifSettings, adaptOn) == 16);
static_assert(offsetof(AsifSettings, operation) == 20);
static_assert(offsetof(AsifSettings, lowerHz) == 24);
static_assert(offsetof(AsifSettings, upperHz) == 28);
static_assert(offsetof(AsifSettings, autoGain) == 32);
static_assert(offsetof(AsifSettings, spare36) == 36);
static_assert(offsetof(AsifSettings, outputShape) == 44);
static_assert(offsetof(AsifSettings, shapingCurve) == 48);
static_assert(offsetof(AsifSettings, spare2096) == 2096);
static_assert(offsetof(AsifSettings, solutionData) == 2112);
static_assert(offsetof(AsifSettings, spare4160) == 4160);
static_assert(offsetof(AsifSettings, tailValue) == 4176);
static_assert(offsetof(AsifSettings, spare4180) == 4180);

// Wire image (little-endian, field by field).
constexpr std::size_t AsifSettingsSize = 4224;
void WriteBytes(const AsifSettings& rec, std::span<uint8_t, AsifSettingsSize> out);
void ReadBytes(AsifSettings& rec, std::span<const uint8_t, AsifSettingsSize> in);
std::array<uint8_t, AsifSettingsSize> ToBytes(const AsifSettings& rec);

} // namespace settings
