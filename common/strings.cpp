/*
 * Converts between in-memory UTF-8 and Windows-1252 bytes, and adds line-break, byte-buffer,
 * search, substitution and hex helpers. Conversions rest on decodeUtf8, which checks one sequence
 * at a time, and on kHighControls, which covers the only byte range where codePointOf does not
 * return the byte itself. Counts returned as int16_t either go to raiseOverflow (FindLast) or
 * saturate (RemoveAll, ReplaceAll).
 */
#include "common/strings.h"

#include "common/numeric.h"

#include <algorithm>
#include <array>

namespace common {

namespace {

// Code points of Windows-1252 bytes 0x80 to 0x9F; the rest equal their byte value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t codePointOf(uint8_t b)
{
    return (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : b;
}

char ansiOf(char32_t cp)
{
    // Code points below 0x80 and from 0xA0 to 0xFF are their own byte; others are looked up in the
    // table, so U+20AC gives 0x80, and one found nowhere becomes '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp)
            return static_cast<char>(0x80 + i);
    return '?';
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // The largest code point codePointOf yields is 0x2122, so three bytes always suffice;
        // U+20AC gives E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when it is not valid UTF-8.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp)
{
    const auto b0 = static_cast<uint8_t>(s[i]);
    std::size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, min = 0x80, cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, min = 0x800, cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, min = 0x10000, cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is rejected rather than read past that end.
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), values beyond
    // U+10FFFF and UTF-16 surrogate halves.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

int16_t countToInt16(long count)
{
    if (count > INT16_MAX)
        raiseOverflow();
    return static_cast<int16_t>(count);
}

// Shared scan of RemoveAll and ReplaceAll.
int16_t substituteAll(std::string& text, std::string_view pattern, std::string_view replacement)
{
    // With an empty pattern the scan would find a match at the same position forever, since from
    // advances by pattern.size().
    if (pattern.empty())
        raiseInvalidArgument();
    std::string result;
    long count = 0;
    std::size_t from = 0;
    // Each search resumes just past the previous match, so matches never overlap: pattern "aa" in
    // "aaa" matches once and leaves the last "a".
    for (std::size_t at; (at = text.find(pattern, from)) != std::string::npos; from = at + pattern.size()) {
        ++count;
        result.append(text, from, at - from);
        result.append(replacement);
    }
    result.append(text, from);
    text = std::move(result);
    // Every match is replaced; only the reported count stops at the 16-bit limit.
    return static_cast<int16_t>(std::min<long>(count, INT16_MAX));
}

} // namespace

std::string utf8ToWindows1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        const std::size_t len = decodeUtf8(utf8, i, cp);
        // An invalid byte becomes '?' and is skipped alone, so decoding resumes at the very next
        // byte.
        out += len ? ansiOf(cp) : '?';
        i += len ? len : 1;
    }
    return out;
}

std::string windows1252ToUtf8(std::string_view ansi)
{
    std::string out;
    out.reserve(ansi.size());
    for (char c : ansi)
        appendUtf8(out, codePointOf(static_cast<uint8_t>(c)));
    return out;
}

std::string FirstUnwritableCharacter(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        const std::size_t len = decodeUtf8(utf8, i, cp);
        if (!len)
            return std::string(utf8.substr(i, 1));
        // '?' itself is writable; only a code point that ansiOf had to turn into '?' counts as
        // unwritable.
        if (ansiOf(cp) == '?' && cp != '?')
            return std::string(utf8.substr(i, len));
        i += len;
    }
    return {};
}

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t len = decodeUtf8(text, i, cp);
        if (!len)
            return false;
        i += len;
    }
    return true;
}

std::string CrLfToLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // CR LF yields one LF and a lone CR also becomes LF, so all three break kinds come out
            // as LF.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string LineBreaksToCrLf(std::string_view text)
{
    std::string out;
    // Normalising to LF first keeps an existing CR LF from turning into CR CR LF.
    for (char c : CrLfToLineBreaks(text)) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void StringToBytes(std::vector<uint8_t>& bytes, std::string_view text)
{
    const std::string ansi = utf8ToWindows1252(text);
    bytes.assign(ansi.begin(), ansi.end());
    // The trailing 0 ends the buffer; BytesToString with count 0 drops it again.
    bytes.push_back(0);
}

void BytesToString(std::string& text, std::span<const uint8_t> bytes, int32_t count)
{
    text.clear();
    const auto size = static_cast<int64_t>(bytes.size());
    int64_t n = count;
    // Bytes "OK\0" with count 0 give n = 2 and text "OK"; a count of 1, a negative count or an
    // empty buffer gives "".
    if (n == 0)
        n = (size > 0 && bytes.back() == 0) ? size - 1 : size;
    else if (n > size)
        n = size;
    if (n < 2)
        return;
    text.assign(bytes.begin(), bytes.begin() + n);
}

void AppendIndentedLine(std::string_view text, std::string& buffer, int16_t indent)
{
    if (indent < 0)
        raiseInvalidArgument();
    buffer.append(static_cast<std::size_t>(indent), ' ');
    buffer.append(text);
    buffer.append("\r\n");
}

int16_t FindLast(std::string_view text, std::string_view pattern)
{
    const std::size_t at = text.rfind(pattern);
    // FindLast("a.b.c", ".") is 3; with no match the length 5 comes back, and a result above 32767
    // goes to raiseOverflow.
    return countToInt16(static_cast<long>(at == std::string_view::npos ? text.size() : at));
}

int16_t RemoveAll(std::string& text, std::string_view pattern)
{
    return substituteAll(text, pattern, {});
}

int16_t ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement)
{
    return substituteAll(text, pattern, replacement);
}

std::string HexPad(int32_t value, int16_t minLength)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    auto v = static_cast<uint32_t>(value);
    do {
        // Digits come lowest first and are inserted at the front; the unsigned cast makes -1 give
        // "FFFFFFFF".
        hex.insert(hex.begin(), digits[v & 15]);
        v >>= 4;
    } while (v);
    // A minLength at or below the digit count, negative included, adds nothing; HexPad(255, 4)
    // gives "00FF".
    if (static_cast<int>(hex.size()) < minLength)
        hex.insert(0, static_cast<std::size_t>(minLength) - hex.size(), '0');
    return hex;
}

} // namespace common
