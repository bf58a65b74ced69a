#include "common/numeric.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace common {

void raiseInvalidArgument()
{
    throw RuntimeError(errInvalidArgument, "Invalid procedure call or argument");
}

void raiseOverflow()
{
    throw RuntimeError(errOverflow, "Overflow");
}

namespace {
template <class T>
void clampLowFirst(T& value, T low, T high)
{
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
}

void requirePositive(double x)
{
    if (!(x > 0.0) || !std::isfinite(x))
        raiseInvalidArgument();
}
} // namespace

void ClampInteger(int16_t& value, int16_t low, int16_t high) { clampLowFirst(value, low, high); }
void ClampLong(int32_t& value, int32_t low, int32_t high) { clampLowFirst(value, low, high); }
// A NaN value or bound fails both tests and leaves the value as it was.
void ClampSingle(float& value, float low, float high) { clampLowFirst(value, low, high); }
void ClampDouble(double& value, double low, double high) { clampLowFirst(value, low, high); }

// The library's log10/log2 are exact for exact powers, where ln x / ln b is not (ln 1000 / ln 10
// is 2.9999999999999996, which then rounds the wrong way at .5 boundaries).
double Log10(double x)
{
    requirePositive(x);
    return std::log10(x);
}

double Log2(double x)
{
    requirePositive(x);
    return std::log2(x);
}

double Pow10(double x)
{
    if (std::isnan(x))
        raiseInvalidArgument();
    const double r = std::pow(10.0, x);
    if (std::isinf(r))
        raiseOverflow();
    return r;
}

double roundEven(double x)
{
    // nearbyint follows the current mode; make sure it is the default one.
    const int mode = std::fegetround();
    if (mode == FE_TONEAREST)
        return std::nearbyint(x);
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(x);
    std::fesetround(mode);
    return r;
}

int16_t roundToInt16(double x)
{
    const double r = roundEven(x);
    if (!(r >= -32768.0 && r <= 32767.0))
        raiseOverflow();
    return static_cast<int16_t>(r);
}

int32_t roundToInt32(double x)
{
    const double r = roundEven(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        raiseOverflow();
    return static_cast<int32_t>(r);
}

int64_t saturateRound(double x, int64_t lo, int64_t hi)
{
    if (std::isnan(x))
        x = 0;
    return static_cast<int64_t>(std::clamp(roundEven(x), static_cast<double>(lo), static_cast<double>(hi)));
}

int16_t saturateToInt16(double x)
{
    return static_cast<int16_t>(saturateRound(x, INT16_MIN, INT16_MAX));
}

int32_t saturateToInt32(double x)
{
    return static_cast<int32_t>(saturateRound(x, INT32_MIN, INT32_MAX));
}

} // namespace common
