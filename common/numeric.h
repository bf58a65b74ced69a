// Clamps, logarithms, powers and ties-to-even rounding shared by every part of the program.
// Failures that the caller is expected to trap come as RuntimeError with the runtime's error number.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace common {

// Runtime error numbers callers test for.
inline constexpr int errInvalidArgument = 5;
inline constexpr int errOverflow = 6;

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const std::string& what) : std::runtime_error(what), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

[[noreturn]] void raiseInvalidArgument();
[[noreturn]] void raiseOverflow();

// The low bound is tested first, so an upside-down range (low > high) still gives low or high.
void ClampInteger(int16_t& value, int16_t low, int16_t high);
void ClampLong(int32_t& value, int32_t low, int32_t high);
void ClampSingle(float& value, float low, float high);
void ClampDouble(double& value, double low, double high);

// x must be positive and finite (else errInvalidArgument). Exact for exact powers of the base.
double Log10(double x);
double Log2(double x);
// 10^x; a result beyond the double range raises errOverflow.
double Pow10(double x);

// Nearest integer, ties to even (independent of the current rounding mode).
double roundEven(double x);
// roundEven into a 16-bit or 32-bit integer; out of range or not a number raises errOverflow.
int16_t roundToInt16(double x);
int32_t roundToInt32(double x);
// roundEven into a 16-bit or 32-bit integer for values bound for the unit or the screen: out of
// range gives the nearest end of the range, not a number gives 0.
int16_t saturateToInt16(double x);
int32_t saturateToInt32(double x);
// The same into any range [lo, hi] (a field of the unit narrower than its word); not a number
// counts as 0 before the range is applied.
int64_t saturateRound(double x, int64_t lo, int64_t hi);

} // namespace common
