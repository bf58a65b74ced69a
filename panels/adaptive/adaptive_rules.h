// The value laws of the adaptive filter windows, without any control: how the filter size
// steps, how the adapt rate is shown, and the times the size and span boxes show.
#pragma once

#include <cstdint>
#include <string>

namespace panels::adaptive {

// Sizes from this many taps up move in whole multiples of 16.
constexpr int FineSizeLimit = 120;

// The stored filter size after the size slider moved to p from the stored size: below 120 taps
// p itself; from 120 up the multiple of 16 beyond p in the direction of the move.
int SteppedFilterSize(int p, int stored);

// The adapt rate's slider value s (1..2047) as the multiplier n of 2^-14 shown in the box.
int MuShown(int s);
// The slider value for a typed multiplier, not yet clamped to the slider's range; the nearest
// value the law can show (ties to even).
int MuSliderValue(int n);

// Milliseconds of a filter of this many taps, and of a span or delay stored as samples minus
// one, as the boxes show them ("0.000").
std::string FormatTapsTime(int taps, float sampleRate);
std::string FormatSpanTime(int span, float sampleRate);

// The slider position for a typed time in milliseconds: taps, and the span minus one.
double TapsForTime(double milliseconds, float sampleRate);
double SpanForTime(double milliseconds, float sampleRate);

// Whether a reference canceller at the stage works in the second channel.
int16_t RefSecondChannelOf(int16_t channelConfig, int stage);

} // namespace panels::adaptive
