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
// How much of a coefficient block came from the file.
struct CoefficientBlockExtent {
    int16_t declared = 0;  // the count its line gave; 0 when the file ended before that line
    long values = 0;       // coefficients read
    bool cut = false;      // the file ended inside the block
};
// Reads a block; at the end of the file it reads nothing and succeeds. The stage is clamped to
// 1..6 and a negative count to 0; a marker other than "Coefficients", a count above 8192 or a
// value that does not convert fails. A block the file does not hold whole (no block at all, or
// one cut inside) is no block: count 0 and the coefficients left as they were; a cut one marks
// the file cut short.
bool ReadCoefficients(ValueReader& file, int16_t& stage, int16_t& count, AdaptiveCoefBuffer& coefs);
bool ReadCoefficients(ValueReader& file, int16_t& stage, int16_t& count, AdaptiveCoefBuffer& coefs,
                      CoefficientBlockExtent& extent);

// The ".cof" records: six lines of the stage's settings, then the model's coefficient block.
bool WriteRefCancellerSettings(ValueWriter& file, const ConfigModel& m, int16_t stage);
bool Write1ChAdaptiveSettings(ValueWriter& file, const ConfigModel& m, int16_t stage);
bool ReadRefCancellerSettings(ValueReader& file, ConfigModel& m, int16_t stage);
bool Read1ChAdaptiveSettings(ValueReader& file, ConfigModel& m, int16_t stage);

// The filter length (taps) a stage has as an adaptive filter of type.
int16_t AdaptiveFilterLength(const ConfigModel& m, int16_t stage, int16_t type);
// The buffer now stands for the stage's filter: its coefficients are kept as the stage's last
// ones when they are a whole filter of type, one per tap of the stage's length for it; any other
// count (a writer's one-value placeholder) keeps nothing, and what was kept before goes.
void KeepCoefficients(ConfigModel& m, int16_t stage, int16_t type);
// The same for a filter had on the given side: right, a right-channel block of a stereo mode
// (the 3-argument form takes the side of the stage in the present mode).
void KeepCoefficients(ConfigModel& m, int16_t stage, int16_t type, bool right);
// The stage's filter size, lengthBefore until now, was cut below it (the fit took DSP stages
// away): the unit runs the first values, and a kept block of that length keeps just those. A
// block kept for another length is not the stage's filter and is not cut to look like it.
void CutKeptCoefficients(ConfigModel& m, int16_t stage, int16_t lengthBefore);
// The unit's filter of the stage is gone or unknown: nothing kept for it any more. In Stereo
// Linked the unit's right copy of a left stage goes with it, and so does what is kept for it.
void DropKeptCoefficients(ConfigModel& m, int16_t stage);
// Asks the unit to clear the stage's adaptive filter at the next send; the coefficients kept for
// it go with it.
void RequestAdaptiveClear(ConfigModel& m, int16_t stage);
// The clear that comes before a recalled block is sent: the recalled block stays kept, while a
// Stereo Linked right copy, cleared with the stage and not sent the block, keeps nothing.
void RequestClearBeforeUpload(ConfigModel& m, int16_t stage);
// True when the stage keeps a whole filter for its present type and length.
bool HasKeptCoefficients(const ConfigModel& m, int16_t stage);
// The stage's block from what the model keeps for it: its kept coefficients, or none (count 0).
bool WriteKeptCoefficients(ValueWriter& file, const ConfigModel& m, int16_t stage);

// What a setup file's block gave a stage.
enum class SetupBlock {
    none,   // the file ended before it, or its count is 0
    whole,  // one value per tap of the stage's filter: kept
    other,  // a count other than the filter length (such as a placeholder of one value): not kept
    cut,    // the file ended inside it: no block, nothing kept (one line on standard error)
};
// Reads stage's block of a setup file into the buffer and keeps it when it is whole; a block
// that does not read or names another stage throws. With none or cut the buffer holds no
// coefficients.
SetupBlock ReadSetupCoefficientBlock(ValueReader& file, ConfigModel& m, int16_t stage);

// Name of the automatic backup of an adaptive stage's record written while a setup loads.
std::string PreviousCoefFileName(int16_t channelConfig, int16_t stage);

} // namespace settings
