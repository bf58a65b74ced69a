// The live monitor of a limiter/compressor/expander stage, without any drawing: which device
// block reports the stage, and the levels its level word carries.
#pragma once

#include <cstdint>
#include <string>

namespace panels::lce {

// Input level, gain and output level in dB.
struct LceLevels {
    double InputLevelDb = -100;
    double LceGainDb = 0;
    double OutputLevelDb = -100;
};

// The levels of a block's level word: its low byte is the input level in eighths of an octave
// above 1 (32768 is 0 dB), the next byte the gain in eighths of an octave as a signed byte.
LceLevels DecodeLevelWord(int32_t w);

// The device block of general stage s (or of equaliser e) in the channel configuration.
int MonitoredBlock(bool equaliser, int slot, int16_t channelConfig);

// The gain as the window writes it: one decimal and " dB", no plus sign.
std::string GainText(double gainDb);

} // namespace panels::lce
