// What a unit in use reports, for the standalone brimvalex-unitsim: input and output levels that
// sweep slowly (each channel at its own pace, touching overload now and then), the limiter bit
// while the output is held down, adaptive blocks that start and stop adapting, and level words
// and overload flags for the stages. Tests keep the quiet unit and set what they need.
#pragma once

#include "unitsim/simulated_unit.h"

namespace unitsim {

// The status of a living unit `seconds` after it started.
UnitStatus livingStatus(double seconds);

// Level word of a level in dB (0 dB = 20675, as the program's meters read it), within 1..32767.
uint16_t levelWordOfDb(double dB);

// Bit of the status word set while the limiter holds the output down.
inline constexpr uint16_t kLimiterActiveBit = 0x0001;

} // namespace unitsim
