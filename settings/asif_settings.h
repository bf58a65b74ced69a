// The ASIF record of a broadband stage. Field order is the same in memory, in files and on
// the wire; the wire form is little-endian.
#pragma once

#include "common/indexed_array.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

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

// ---- Routines of the ASIF record -----------------------------------------------------------
// Routines that read the bandwidth, the channel configuration or the custom curves take the
// model; the forms without it use the process-wide model.

struct ConfigModel;
class ValueWriter;
class ValueReader;

// 2 for every channel configuration but 0 and 2 (Stereo Linked), else 1.
int32_t AsifChannels(int16_t channelConfig);
// Stores the ten scalar settings (adaptOn comes last) and zeroes spare36.
void SetAsifParams(AsifSettings& rec, int32_t alwaysOne, int32_t nyquistHz, int32_t channels, float adaptRate,
                   int32_t operation, int32_t lowerHz, int32_t upperHz, int32_t autoGain, int32_t outputShape,
                   int32_t adaptOn);
// The least distance between the two band limits, in Hz.
inline constexpr int32_t AsifLimitSpacing = 100;
// Forces alwaysOne and nyquistHz and clamps the other scalar settings for the model's bandwidth.
// Limits closer than AsifLimitSpacing (a band that a lower bandwidth clamped together) are set
// apart: the upper goes up where the bandwidth leaves room, else it is the bandwidth and the
// lower lies 100 Hz below it.
void LimitAsifParams(AsifSettings& rec, const ConfigModel& m);
void LimitAsifParams(AsifSettings& rec);
// LimitAsifParams, both curves to 0..1, tailValue not below 0. A Single that is not a number
// becomes its lower limit.
void LimitAsifSettings(AsifSettings& rec, const ConfigModel& m);
void LimitAsifSettings(AsifSettings& rec);
// The nyquistHz of a record made at the model's bandwidth.
int32_t AsifNyquistHz(const ConfigModel& m);
// A record that names another sample rate than the model's holds a solution learned at that rate.
bool AsifLearnedAtOtherRate(const AsifSettings& rec, const ConfigModel& m);
void CopyAsifParams(AsifSettings& dst, const AsifSettings& src);
bool AsifParamsEqual(const AsifSettings& a, const AsifSettings& b);
bool ShapingCurveEqual(const AsifSettings& a, const AsifSettings& b);
bool SolutionDataEqual(const AsifSettings& a, const AsifSettings& b);
void CopyShapingCurve(AsifSettings& dst, const AsifSettings& src);
void CopySolutionData(AsifSettings& dst, const AsifSettings& src);
// The solution as the unit's broadband clear (113) leaves it: 0 in every bin.
void ClearSolutionData(AsifSettings& rec);
// The scalar settings, both curves and tailValue; the spare fields are not copied.
void CopyAsifSettings(AsifSettings& dst, const AsifSettings& src);
// Marks every part as never sent (-9999).
void InvalidateAsifSettings(AsifSettings& rec);
// The defaults for the model's bandwidth and channel configuration.
void DefaultAsifSettings(AsifSettings& rec, const ConfigModel& m);
void DefaultAsifSettings(AsifSettings& rec);
// Fills the curve for an OutputShapeType; Custom (any other shape) takes the stage's
// AsifCustomCurve (stage 1 or 2).
void BuildShapingCurve(AsifCurve& curve, int16_t stage, int32_t sampleRate, int32_t shape, const ConfigModel& m);
void BuildShapingCurve(AsifCurve& curve, int16_t stage, int32_t sampleRate, int32_t shape);

// Text forms: 18 lines of scalar settings, or the whole record in 1118 lines (tailValue is not
// kept). The readers take each value only while the file is not at its end; fields without a
// line keep their contents. They give the number of lines read and mark the file cut short when
// it ended inside the record. A value that does not convert throws ValueFormatError.
constexpr long AsifParamsLines = 18;
constexpr long AsifSettingsLines = 1118;
void WriteAsifParams(ValueWriter& file, const AsifSettings& rec);
long ReadAsifParams(ValueReader& file, AsifSettings& rec);
void WriteAsifSettings(ValueWriter& file, const AsifSettings& rec);
long ReadAsifSettings(ValueReader& file, AsifSettings& rec);

bool IsAsifBroadbandType(int16_t broadbandType);

// Name of the automatic backup of broadband stage b (1 or 2).
std::string PreviousAsifSettingsName(int16_t channelConfig, int16_t stage);
// Writes "Previous Broadband ... Filter Settings.asf" for each broadband stage in use that runs
// ASIF, into folder (the program data folder when empty), in the layout of an ASIF settings
// file so that it can be recalled. A stage whose record or custom curve did not come whole from
// the setup (recordWhole[b - 1] false) writes none. Best effort: returns false when a backup could not be
// written and never throws.
bool SavePreviousAsifSettings(const ConfigModel& m, int16_t channelConfig, const std::string& folder,
                              std::array<bool, 2> recordWhole = {true, true});

} // namespace settings
