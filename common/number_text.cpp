/*
 * Formats and parses numbers in one locale-free form using charconv. A floating value is written
 * by to_chars in scientific form; splitScientific breaks that into sign, digits and exponent, and
 * layOut chooses plain decimals or E notation. Parsing trims spaces and tabs, then requires
 * from_chars to consume the whole remaining text, and range-checks integers against the target
 * type.
 */
#include "common/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace common {

namespace {

// "d.ddde±x" from to_chars, as sign, significant digits without trailing zeros, and exponent.
struct Scientific {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Expects the "e" that scientific to_chars always writes; atoi reads the signed exponent after it.
// "1.500000e-07" gives digits "15" and exponent -7.
Scientific splitScientific(std::string_view sci)
{
    Scientific s;
    s.negative = sci.front() == '-';
    if (s.negative)
        sci.remove_prefix(1);
    const std::size_t e = sci.find('e');
    for (char c : sci.substr(0, e))
        if (c != '.')
            s.digits += c;
    // Trailing zeros are dropped, but at least one digit is kept.
    while (s.digits.size() > 1 && s.digits.back() == '0')
        s.digits.pop_back();
    s.exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    return s;
}

// Plain decimals from 10^lowest up to below 1E+07, exponent form ("1.5E-07") outside.
std::string layOut(const Scientific& s, int lowest = -5)
{
    const std::string& digits = s.digits;
    std::string out = s.negative ? "-" : "";
    // Digits "15" with exponent -7 give "1.5E-07"; an exponent below 10 is padded to two digits.
    if (s.exponent < lowest || s.exponent >= 7) {
        out += digits[0];
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        const int ae = std::abs(s.exponent);
        out += s.exponent < 0 ? "E-" : "E+";
        if (ae < 10)
            out += '0';
        out += std::to_string(ae);
    } else if (s.exponent < 0) {
        // Exponent -3 with digits "25" gives "0.0025": -exponent - 1 zeros come after the point.
        out += "0." + std::string(static_cast<std::size_t>(-s.exponent - 1), '0') + digits;
    } else {
        // Digits "15" with exponent 3 give "1500"; digits "12345" with exponent 1 give "12.345".
        const auto whole = static_cast<std::size_t>(s.exponent) + 1;
        if (digits.size() <= whole)
            out += digits + std::string(whole - digits.size(), '0');
        else
            out += digits.substr(0, whole) + '.' + digits.substr(whole);
    }
    return out;
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

template <class I>
std::optional<I> parseWhole(std::string_view text)
{
    text = trimBlanks(text);
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars takes no leading "+". A number parsed into 64 bits and then outside the type is
    // rejected, so "300" gives nothing for parseByte.
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty())
        return std::nullopt;
    if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max())
        return std::nullopt;
    return static_cast<I>(v);
}

template <class F>
std::optional<F> parseFloat(std::string_view text)
{
    text = trimBlanks(text);
    // from_chars would take "inf" and "nan"; a number starts with a sign, a digit or a point.
    const std::string_view body = (!text.empty() && text.front() == '-') ? text.substr(1) : text;
    // After an optional "-", the text must start with a digit or a point; this turns away "+1",
    // "inf" and "nan".
    if (body.empty() || !(body.front() == '.' || (body.front() >= '0' && body.front() <= '9')))
        return std::nullopt;
    F v{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

std::string formatInteger(int64_t value)
{
    // 24 characters hold any int64, including the sign of its minimum.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string formatFixed(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 9);
    if (!std::isfinite(value)) {
        value = 0;
    }
    char buf[352];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string text(buf, res.ptr);
    // A negative value that rounds to zero loses its sign: -0.004 with 2 decimals gives "0.00".
    if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

// Seven significant digits as files have always held them, eight or nine where seven would
// change the value on the way back.
std::string formatSingle(float value)
{
    if (!std::isfinite(value) || value == 0)
        return "0";
    char buf[64];
    std::to_chars_result res{};
    // Tries 7, 8, then 9 significant digits and keeps the first that reads back equal. Nine digits
    // always round-trip a float, so res always holds the last text written.
    for (int digits = 7; digits <= 9; ++digits) {
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
        float back = 0;
        std::from_chars(buf, res.ptr, back);
        if (back == value)
            break;
    }
    return layOut(splitScientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf))));
}

std::string formatSingleShown(float value)
{
    if (!std::isfinite(value) || value == 0)
        return "0";
    char buf[64];
    // A precision of 6 gives 7 significant digits, and -4 moves the switch to exponent form:
    // 0.0001 gives "0.0001", while 0.00005 gives "5E-05".
    const std::to_chars_result res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 6);
    return layOut(splitScientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf))), -4);
}

std::string formatDouble(double value)
{
    if (!std::isfinite(value) || value == 0)
        return "0";
    char buf[64];
    // With no precision, to_chars writes the shortest digits that round-trip.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return layOut(splitScientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf))));
}

std::optional<int16_t> parseInt16(std::string_view text) { return parseWhole<int16_t>(text); }
std::optional<int32_t> parseInt32(std::string_view text) { return parseWhole<int32_t>(text); }
std::optional<uint8_t> parseByte(std::string_view text) { return parseWhole<uint8_t>(text); }
std::optional<float> parseSingle(std::string_view text) { return parseFloat<float>(text); }
std::optional<double> parseDouble(std::string_view text) { return parseFloat<double>(text); }

} // namespace common
