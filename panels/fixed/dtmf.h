// The tone frequencies of the DTMF signalling standard, for the multiple notch and slot presets.
#pragma once

#include <cstdint>

namespace panels {

// Tone n in Hz: 1..4 the row tones 697..941, 5..8 the column tones 1209..1633; n is first
// clamped to 1..8.
int16_t DtmfFrequency(int16_t n);

} // namespace panels
