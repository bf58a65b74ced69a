// Numbers as text in the program's own form, the same in every locale: "." as the decimal
// point, "-" for negatives, no spaces or grouping. "nan" and "inf" are not numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

std::string formatInteger(int64_t value);
// Text that reads back to the same value: a Single with 7 significant digits, 8 or 9 only where
// 7 would change it; a Double with the fewest digits. Exponent form ("1.5E-07", "3E+09") below
// 1E-05 and from 1E+07 on. Zero, and a value that is not finite, are "0".
std::string formatSingle(float value);
// A Single as a text box shows it: 7 significant digits at most ("0.8988253"), exponent form
// below 1E-04 ("1E-05") and from 1E+07 on.
std::string formatSingleShown(float value);
std::string formatDouble(double value);
// Fixed notation with that many decimals (0..9), rounded to nearest; a value that is not finite,
// or rounds to zero, is written as zero without a sign ("0.0").
std::string formatFixed(double value, int decimals);

// Whole-text parses; leading and trailing blanks are allowed. Nothing is returned for text that
// is not a number or does not fit the type.
std::optional<int16_t> parseInt16(std::string_view text);
std::optional<int32_t> parseInt32(std::string_view text);
std::optional<uint8_t> parseByte(std::string_view text);
// Any decimal or exponent notation, with or without a leading zero, optional leading "-".
std::optional<float> parseSingle(std::string_view text);
std::optional<double> parseDouble(std::string_view text);

} // namespace common
