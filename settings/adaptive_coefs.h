// Adaptive coefficients in files: the coefficient block of setup files and the ".cof" records
// of the two adaptive filter types. Every transfer goes through the model's one buffer,
// AdaptiveCoefs with its count AdaptiveCoefCount.
#pragma once

#include "settings/config_model.h"
#include "settings/value_stream.h"

#include <cstdint>
#include <string>

namespace settings {

inline constexpr const char* CoefficientBlockMarker = "Coefficients";

using AdaptiveCoefBuffer = common::IndexedArray<int32_t, 0, AdaptiveCoefCapacity - 1>;

// The marker, the stage, the count (0..8192) and that many coefficients.
bool WriteCoefficients(ValueWriter& file, int16_t stage, int16_t count, const AdaptiveCoefBuffer& coefs);
// Reads a block; at the end of the file it reads nothing and succeeds. The stage is clamped to
// 1..6 and a negative count to 0; a marker other than "Coefficients", a count above 8192 or a
// value that does not convert fails.
bool ReadCoefficients(ValueReader& file, int16_t& stage, int16_t& count, AdaptiveCoefBuffer& coefs);

// The ".cof" records: six lines of the stage's settings, then the model's coefficient block.
bool WriteRefCancellerSettings(ValueWriter& file, const ConfigModel& m, int16_t stage);
bool Write1ChAdaptiveSettings(ValueWriter& file, const ConfigModel& m, int16_t stage);
bool ReadRefCancellerSettings(ValueReader& file, ConfigModel& m, int16_t stage);
bool Read1ChAdaptiveSettings(ValueReader& file, ConfigModel& m, int16_t stage);

// The filter length (taps) a stage has as an adaptive filter of type.
int16_t AdaptiveFilterLength(const ConfigModel& m, int16_t stage, int16_t type);
// Keeps the buffer's coefficients (when it holds any) as the stage's last ones, those of a
// filter of type with the stage's present length for it.
void KeepCoefficients(ConfigModel& m, int16_t stage, int16_t type);
// True when the stage keeps coefficients for its present type and length.
bool HasKeptCoefficients(const ConfigModel& m, int16_t stage);
// The stage's block from what the model keeps for it: its kept coefficients, or none (count 0).
bool WriteKeptCoefficients(ValueWriter& file, const ConfigModel& m, int16_t stage);
// Reads stage's block of a setup file into the buffer and keeps what it holds; a block that
// does not read or names another stage throws. False when it held no coefficients (the file
// ended before it, or its count is 0); the buffer then holds none.
bool ReadSetupCoefficientBlock(ValueReader& file, ConfigModel& m, int16_t stage);

// Name of the automatic backup of an adaptive stage's record written while a setup loads.
std::string PreviousCoefFileName(int16_t channelConfig, int16_t stage);

} // namespace settings
