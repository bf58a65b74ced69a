/*
 * Tests the common numeric, string and number-text helpers through their results: clamping, exact
 * logarithms and powers, round-half-to-even conversions that either raise a RuntimeError or
 * saturate, conversion between bytes, UTF-8 and Windows-1252, line and replacement helpers, hex
 * padding, and the shortest text that reads back as the same Single. Refused input is checked by
 * the error number the RuntimeError carries, so each case names the exact error and not only that
 * something was thrown.
 */
#include "common/number_text.h"
#include "common/numeric.h"
#include "common/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace common;

namespace {

// Returns the number of the RuntimeError that f throws, or 0 when f returns normally; any other
// exception type passes on and fails the test.
int errorNumberOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(NumericRoutines, ClampsTestTheLowBoundFirst)
{
    // The first two cases have low above high, and the result shows the test order: 5 is below 10
    // and becomes 10 without the high bound being checked, while 12 passes the low test and is
    // then cut to 1.
    struct Case {
        int16_t value, low, high, expected;
    } cases[] = {{5, 10, 1, 10}, {12, 10, 1, 1}, {7, 0, 127, 7}, {-32768, -5, 5, -5}, {32767, -5, 5, 5}};
    for (const auto& c : cases) {
        int16_t v = c.value;
        ClampInteger(v, c.low, c.high);
        EXPECT_EQ(v, c.expected) << c.value << " in " << c.low << ".." << c.high;
    }
    int32_t l = 100000;
    ClampLong(l, 0, 65535);
    EXPECT_EQ(l, 65535);
    double d = -0.5;
    ClampDouble(d, 0, 1);
    EXPECT_EQ(d, 0.0);
    d = 1.5;
    ClampDouble(d, 0, 1);
    EXPECT_EQ(d, 1.0);
    // NaN is below neither bound and above neither, so it comes back unchanged.
    float f = std::numeric_limits<float>::quiet_NaN();
    ClampSingle(f, 0, 1);
    EXPECT_TRUE(std::isnan(f));
    f = 2.0f;
    // Inverted bounds again: 2 is below the low bound 3 and becomes 3.
    ClampSingle(f, 3.0f, 1.0f);
    EXPECT_EQ(f, 3.0f);
}

TEST(NumericRoutines, LogarithmsAreExactForExactPowers)
{
    EXPECT_EQ(Log10(1000), 3.0);
    EXPECT_EQ(Log2(1024), 10.0);
    EXPECT_EQ(Pow10(-2), 0.01);
    // Each power of ten up to 1e22 is exact in a double, so the results must match exactly, not
    // just closely.
    double p = 1;
    for (int n = 0; n <= 22; ++n, p *= 10)
        EXPECT_EQ(Log10(p), n) << n;
    // Covers each power of two a double can hold, from the smallest subnormal 2^-1074 to 2^1023;
    // ASSERT stops at the first failure instead of reporting about two thousand.
    for (int n = -1074; n <= 1023; ++n)
        ASSERT_EQ(Log2(std::ldexp(1.0, n)), n) << n;
    // Callers round these at .5 boundaries: log2(32768) * 256 + 0.5 is 3840.5, which goes to even.
    EXPECT_EQ(roundToInt16(Log2(32768) * 256 + 0.5), 3840);

    // Zero, negatives, NaN and infinity are refused as invalid arguments instead of yielding -inf
    // or NaN.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), HUGE_VAL}) {
        EXPECT_EQ(errorNumberOf([&] { Log10(bad); }), errInvalidArgument) << bad;
        EXPECT_EQ(errorNumberOf([&] { Log2(bad); }), errInvalidArgument) << bad;
    }
    // 10^400 is beyond the double range, so Pow10 reports an overflow.
    EXPECT_EQ(errorNumberOf([] { Pow10(400); }), errOverflow);
}

TEST(NumericRoutines, RoundingGoesToEvenAndRefusesWhatDoesNotFit)
{
    // Exact halves go to the even neighbour for both signs: 0.5 and -0.5 give 0, while 1.5 and 2.5
    // both give 2.
    struct Case {
        double x;
        int32_t expected;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {32767.4, 32767}};
    for (const auto& c : cases) {
        EXPECT_EQ(roundToInt16(c.x), c.expected) << c.x;
        EXPECT_EQ(roundToInt32(c.x), c.expected) << c.x;
    }
    // 32767.5 ties to 32768 and -32768.6 rounds to -32769, so neither fits in 16 bits; -32768.5,
    // on the other hand, ties to the even -32768 and is accepted.
    for (double bad : {32767.5, -32768.6, std::numeric_limits<double>::quiet_NaN(), HUGE_VAL})
        EXPECT_EQ(errorNumberOf([&] { roundToInt16(bad); }), errOverflow) << bad;
    EXPECT_EQ(roundToInt16(-32768.5), -32768);
    // 2147483647.5 ties to the even 2147483648, one past the 32-bit maximum.
    EXPECT_EQ(errorNumberOf([] { roundToInt32(2147483647.5); }), errOverflow);
}

TEST(NumericRoutines, SaturatingRoundingGoesToEvenAndStopsAtTheEnds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Same rounding as above, but values out of range stop at the ends of the type and NaN gives
    // 0; 32767.5 rounds to 32768, which the 16-bit version caps at 32767 and the 32-bit version
    // keeps.
    struct Case {
        double x;
        int16_t to16;
        int32_t to32;
    } cases[] = {{2.5, 2, 2},           {-1.5, -2, -2},
                 {32767.5, 32767, 32768}, {-32768.6, -32768, -32769},
                 {1e12, 32767, 2147483647}, {-HUGE_VAL, -32768, -2147483647 - 1},
                 {nan, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(saturateToInt16(c.x), c.to16) << c.x;
        EXPECT_EQ(saturateToInt32(c.x), c.to32) << c.x;
    }
}

TEST(StringRoutines, BytesAndText)
{
    std::vector<uint8_t> bytes;
    // Each call replaces what the vector held and ends it with a zero byte, so the empty string
    // leaves only the terminator.
    StringToBytes(bytes, "AB");
    EXPECT_EQ(bytes, (std::vector<uint8_t>{65, 66, 0}));
    StringToBytes(bytes, "");
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0}));
    // UTF-8 text goes to Windows-1252; what it cannot hold becomes "?" instead of failing.
    StringToBytes(bytes, "\u00e9\u20ac\u03a9x\xff");
    // The lone 0xFF byte at the end is not valid UTF-8, so it also becomes "?".
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xE9, 0x80, '?', 'x', '?', 0}));

    struct Case {
        std::vector<uint8_t> bytes;
        int32_t count;
        std::string expected;
    } cases[] = {
        {{72, 105, 0}, 0, "Hi"},
        {{72, 105}, 0, "Hi"},
        {{72, 105, 33}, 10, "Hi!"},
        {{'!', 'B', 'B', 'D', 0, 0xFF}, 4, "!BBD"},
        {{72, 0}, 0, ""},
        {{72, 105, 0}, 1, ""},
        {{}, 0, ""},
    };
    for (const auto& c : cases) {
        // Starts non-empty so every case also shows that the result replaces the text instead of
        // being appended to it.
        std::string text = "old";
        BytesToString(text, c.bytes, c.count);
        EXPECT_EQ(text, c.expected) << c.count;
    }
    // Replies carry binary fields that callers read by position: one character per byte.
    std::string text;
    const std::vector<uint8_t> binary{0x00, 0x9F, 0xFF, 0x41};
    BytesToString(text, binary, 4);
    EXPECT_EQ(text, std::string("\x00\x9f\xff\x41", 4));
}

TEST(StringRoutines, Windows1252RoundTripsEveryByte)
{
    // All 256 byte values, so the round trip covers the whole code page.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = windows1252ToUtf8(all);
    // Bytes 0..127 each take one UTF-8 byte, so the encoding of byte 0x80 begins at offset 0x80;
    // it is the three-byte euro sign.
    EXPECT_EQ(utf8.substr(0x80, 3), "\u20ac");
    EXPECT_EQ(utf8ToWindows1252(utf8), all);
    // Broken or overlong UTF-8 and surrogates are not characters.
    EXPECT_EQ(utf8ToWindows1252("a\xc3"), "a?");
    EXPECT_EQ(utf8ToWindows1252("\xc0\xaf"), "??");
    EXPECT_EQ(utf8ToWindows1252("\xed\xa0\x80"), "???");
    EXPECT_EQ(utf8ToWindows1252("\U0001F600"), "?");
}

TEST(StringRoutines, LinesSearchesAndReplacements)
{
    std::string buffer = "x";
    // Appends the indent as spaces, then the text and CRLF, after what the buffer already holds;
    // an empty line at indent 0 adds only CRLF.
    AppendIndentedLine("text", buffer, 10);
    EXPECT_EQ(buffer, "x          text\r\n");
    AppendIndentedLine("", buffer, 0);
    EXPECT_EQ(buffer, "x          text\r\n\r\n");

    // Gives the 0-based position of the last match, or the length of the text when there is none;
    // here the second backslash is at 7, and "file.set" gives its length 8.
    EXPECT_EQ(FindLast("C:\\data\\file.set", "\\"), 7);
    EXPECT_EQ(FindLast("file.set", "\\"), 8);
    EXPECT_EQ(FindLast("", "\\"), 0);
    EXPECT_EQ(FindLast("a>>b>>", ">>"), 4);

    // The "aaaa" case shows that matches do not overlap and that inserted text is not searched
    // again: two "aa" become two "a".
    struct Case {
        std::string text, pattern, replacement;
        bool remove;
        std::string expected;
        int16_t count;
    } cases[] = {
        {"a\"\"b", "\"", "'", false, "a''b", 2},
        {"plain", "\"", "'", false, "plain", 0},
        {"\"start", "\"", "'", false, "'start", 1},
        {"a>b>", ">", "", true, "ab", 2},
        {"\r\n\r\nx\r\n", "\r\n", "", true, "x", 3},
        {"aaaa", "aa", "a", false, "aa", 2},
    };
    // Taken by value, because each case's text is changed in place.
    for (auto c : cases) {
        const int16_t n = c.remove ? RemoveAll(c.text, c.pattern) : ReplaceAll(c.text, c.pattern, c.replacement);
        EXPECT_EQ(c.text, c.expected);
        EXPECT_EQ(n, c.count) << c.expected;
    }
    // More matches than 16 bits count: all replaced, the count saturates.
    std::string many(70000, '"');
    // 70000 matches is more than 32767, so the count stops at INT16_MAX while every match is still
    // replaced.
    EXPECT_EQ(ReplaceAll(many, "\"", "'"), INT16_MAX);
    EXPECT_EQ(many, std::string(70000, '\''));
    EXPECT_EQ(RemoveAll(many, "'"), INT16_MAX);
    EXPECT_TRUE(many.empty());
}

TEST(StringRoutines, HexPad)
{
    // Uppercase hex, zero-padded to at least the width and never cut: 74565 needs five digits and
    // gets them, -1 shows as its 32-bit two's complement, and width 0 means no padding.
    EXPECT_EQ(HexPad(255, 4), "00FF");
    EXPECT_EQ(HexPad(74565, 4), "12345");
    EXPECT_EQ(HexPad(0, 4), "0000");
    EXPECT_EQ(HexPad(-1, 4), "FFFFFFFF");
    EXPECT_EQ(HexPad(0xABCD, 0), "ABCD");
}

TEST(NumberText, SinglesReadBackExactlyInEveryForm)
{
    struct Case {
        float value;
        const char* text;
    } cases[] = {{0.0f, "0"},          {1.0f, "1"},          {-2.5f, "-2.5"},     {0.1f, "0.1"},
                 {-0.001f, "-0.001"},  {1e-5f, "0.00001"},   {1.5e-7f, "1.5E-07"}, {1234567.0f, "1234567"},
                 {1e7f, "1E+07"},      {3e9f, "3E+09"},      {1e-30f, "1E-30"},   {123.456f, "123.456"}};
    // In these cases 1e-5 is still written plainly but 1.5e-7 gets an exponent; 1234567 is plain
    // but 1e7 gets one. The exponent always has a sign and at least two digits, and each text must
    // parse back to the same value.
    for (const auto& c : cases) {
        EXPECT_EQ(formatSingle(c.value), c.text);
        EXPECT_EQ(parseSingle(c.text), c.value) << c.text;
    }
    // Seven digits where they suffice, more only where seven would change the value.
    EXPECT_EQ(formatSingle(std::nextafter(1.0f, 2.0f)), "1.0000001");
    EXPECT_EQ(formatSingle(0.93135846f), "0.93135846"); // 0.9313585 would read back as another Single
    // Starts at the smallest positive normal float, 0x00800000, and steps through the positive
    // range by a fixed stride of bit patterns. Each value is negated so the sign is covered too,
    // and each must parse back bit for bit.
    for (uint32_t bits = 0x00800000; bits < 0x7F000000; bits += 0x00012345) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        const std::string text = formatSingle(-f);
        ASSERT_EQ(parseSingle(text), -f) << text;
    }
    // The most negative 16-bit value, whose magnitude would not fit in int16_t.
    EXPECT_EQ(formatInteger(-32768), "-32768");

    struct Parse {
        const char* text;
        std::optional<float> expected;
    } parses[] = {{".5", 0.5f},     {"-.25", -0.25f}, {"1.5e-3", 0.0015f}, {" 7 ", 7.0f}, {"nan", std::nullopt},
                  {"-inf", std::nullopt}, {"", std::nullopt}, {"1,5", std::nullopt}, {"1e40", std::nullopt}, {"0x10", std::nullopt}};
    // A leading dot, an exponent and surrounding spaces are accepted; NaN, infinity, empty text, a
    // decimal comma, a value beyond the float range and hex notation all give no value.
    for (const auto& p : parses)
        EXPECT_EQ(parseSingle(p.text), p.expected) << p.text;
}

TEST(NumberText, IntegersRefuseWhatDoesNotFit)
{
    // The whole text must be an integer in range: trailing letters or a decimal point make it fail
    // instead of stopping the parse early, and parseByte refuses a negative instead of wrapping
    // it.
    EXPECT_EQ(parseInt16("-32768"), int16_t(-32768));
    EXPECT_EQ(parseInt16("40000"), std::nullopt);
    EXPECT_EQ(parseInt16("12abc"), std::nullopt);
    EXPECT_EQ(parseInt16("1.0"), std::nullopt);
    EXPECT_EQ(parseInt16(""), std::nullopt);
    EXPECT_EQ(parseInt32("2147483647"), 2147483647);
    EXPECT_EQ(parseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(parseByte("255"), uint8_t(255));
    EXPECT_EQ(parseByte("-1"), std::nullopt);
}

TEST(NumberText, SingleAsABoxShowsIt)
{
    struct Case {
        float value;
        const char* text;
    };
    // Unlike formatSingle, this keeps seven significant digits even when they would not read back
    // exactly (0.95050174 shows as 0.9505017). It already switches to exponent form at 1e-5, while
    // 0.0001 stays plain.
    const Case cases[] = {
        {0.97f, "0.97"},     {0.95050174f, "0.9505017"}, {1e-5f, "1E-05"},     {0.0001f, "0.0001"},
        {0.7f, "0.7"},       {0.0f, "0"},                {-2.5e-6f, "-2.5E-06"}, {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"}, {0.89882529f, "0.8988253"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::formatSingleShown(c.value), c.text) << c.value;
}

TEST(StringRoutines, CharactersTheFilesCannotHold)
{
    struct Case {
        std::string text;
        std::string first;
    };
    const Case cases[] = {
        {"", ""},
        {"Bench A?", ""},
        // e-acute, euro, curly quotes: all in the code page
        {"caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D", ""},
        {"/home/\xD0\x9F\xD1\x80\xD0\xBE", "\xD0\x9F"},                    // Cyrillic
        {"a \xE2\x84\x96 b \xD0\x96", "\xE2\x84\x96"},                     // the first of two
        {"\U0001F600", "\xF0\x9F\x98\x80"},
        {"a\xC3", "\xC3"},                                                  // not UTF-8: the byte
    };
    // Gives the first character, as its UTF-8 bytes, that the code page cannot hold, or "" when
    // every character fits; a byte that is not valid UTF-8 comes back as that byte alone.
    for (const Case& c : cases)
        EXPECT_EQ(common::FirstUnwritableCharacter(c.text), c.first) << c.text;
}

TEST(StringRoutines, LineBreaksBetweenTextBoxesAndFiles)
{
    struct Case {
        std::string typed;  // as a text box gives it
        std::string file;   // as the files hold it
    };
    const Case cases[] = {
        {"", ""},
        {"Bench A\nMic 2", "Bench A\r\nMic 2"},
        {"a\n\nb\n", "a\r\n\r\nb\r\n"},
        {"one", "one"},
    };
    for (const Case& c : cases) {
        // For text that has only LF breaks, the two conversions undo each other.
        EXPECT_EQ(common::LineBreaksToCrLf(c.typed), c.file) << c.typed;
        EXPECT_EQ(common::CrLfToLineBreaks(c.file), c.typed) << c.typed;
    }
    // Whatever break a file of another program holds.
    EXPECT_EQ(common::CrLfToLineBreaks("a\rb\r\nc\nd"), "a\nb\nc\nd");
    EXPECT_EQ(common::LineBreaksToCrLf("a\rb\r\nc\nd"), "a\r\nb\r\nc\r\nd");
}
