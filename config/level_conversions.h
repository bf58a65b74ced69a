// Conversions between decibels and the unit's fixed-point words, the level words the unit
// reports, and the two display scales shared by the windows (level bars and curve graphs).
#pragma once

#include <cstdint>

namespace config {

// Attenuation in dB, clamped to 0..60 in place, as a Q15 factor 10^(-a / 20) x 32768;
// 0 dB saturates at 32767.
int16_t AttenuationToQ15(int16_t& attenuation);
// Gain in dB, clamped to -60..60 in place: +-(1 - 10^((6 - |g|) / 20)) x 32768 with the sign of g.
int16_t GainDbToQ15(int16_t& gain);
// Cut or boost in dB, limited to -60..60 (the caller's value is left alone):
// sign(d) x (1 - 10^(-|d| / 20)) x 32768.
int16_t CutBoostToQ15(int16_t cutBoost);
// 20 log10(x / 20675); a word of 0 or below (or not a number) counts as 1.
double LevelToDb(double level);
// Level-bar position 0..100 (-2 below -66 dB).
int16_t DbToBarPosition(double dB);
// Vertical position of the curve scale: 100 at 0 dB down to 2865 at -70 dB, limited to that range.
int16_t DbToGraphY(float dB);
// The inverse of DbToGraphY inside its range.
float GraphYToDb(int16_t y);

} // namespace config
