/*
 * Holds the arithmetic behind the adaptive windows' controls: the size slider's step law, the
 * piecewise adapt-rate law and its inverse, conversions between samples and milliseconds, and
 * which channel a reference canceller uses.
 */
#include "panels/adaptive/adaptive_rules.h"

#include <cmath>

#include "common/number_text.h"
#include "settings/config_model.h"

namespace panels::adaptive {

int SteppedFilterSize(int p, int stored)
{
    if (p < FineSizeLimit)
        return p;
    // Moving up rounds up to a multiple of 16: p 130 from stored 128 gives 145 & ~15 = 144, while
    // moving down from 144 to 130 gives 128.
    if (p > stored)
        return (p + 15) & ~15;
    if (p < stored)
        return p & ~15;
    return stored;
}

int MuShown(int s)
{
    if (s <= 256)
        return s;
    if (s <= 1024)
        return 2 * s - 256;
    // The pieces meet: slider 256 shows 256, 1024 shows 1792, and 2047 shows 5884.
    return 4 * s - 2304;
}

int MuSliderValue(int n)
{
    if (n <= 256)
        return n;
    // nearbyint rounds ties to even in the default rounding mode.
    if (n <= 1792)
        return static_cast<int>(std::nearbyint((n + 256) / 2.0));
    return static_cast<int>(std::nearbyint((n + 2304) / 4.0));
}

std::string FormatTapsTime(int taps, float sampleRate)
{
    return common::formatFixed(taps * 1000.0 / sampleRate, 3);
}

std::string FormatSpanTime(int span, float sampleRate)
{
    return common::formatFixed((span + 1) * 1000.0 / sampleRate, 3);
}

double TapsForTime(double milliseconds, float sampleRate) { return sampleRate * milliseconds / 1000; }

double SpanForTime(double milliseconds, float sampleRate) { return sampleRate * milliseconds / 1000 - 1; }

int16_t RefSecondChannelOf(int16_t channelConfig, int stage)
{
    return channelConfig != settings::cmMono && stage >= 4 ? 1 : 0;
}

} // namespace panels::adaptive
