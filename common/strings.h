// Text routines. Program text is UTF-8 in memory; the program's files hold Windows-1252 and are
// converted at the file boundary (StringToBytes, windows1252ToUtf8).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Windows-1252 <-> UTF-8. A character without a Windows-1252 code, and a byte that is not part of
// valid UTF-8, becomes "?". The five unassigned codes map to the control characters of the same value.
std::string utf8ToWindows1252(std::string_view utf8);
std::string windows1252ToUtf8(std::string_view ansi);
// The first character of utf8 that Windows-1252 cannot hold (as UTF-8, or the bad byte when
// utf8 is not valid UTF-8); "" when every character can be written.
std::string FirstUnwritableCharacter(std::string_view utf8);
// True when text is valid UTF-8 throughout (plain ASCII is).
bool isValidUtf8(std::string_view text);

// Line breaks as the files hold them (CR LF, whatever the break was: LF, CR or CR LF), and as a
// text box holds them (LF).
std::string LineBreaksToCrLf(std::string_view text);
std::string CrLfToLineBreaks(std::string_view text);

// bytes = the Windows-1252 codes of text's characters, then one 0.
void StringToBytes(std::vector<uint8_t>& bytes, std::string_view text);

// text = the first count bytes, one character per byte as they stand (the serial replies are
// tags and binary fields read by position). count 0 means all, less a trailing 0; a count
// above the size is cut to it; an effective count below 2 gives "".
void BytesToString(std::string& text, std::span<const uint8_t> bytes, int32_t count);

// buffer += indent spaces + text + CR LF.
void AppendIndentedLine(std::string_view text, std::string& buffer, int16_t indent);

// Number of characters in front of the last occurrence of pattern, or length(text) when there is none.
int16_t FindLast(std::string_view text, std::string_view pattern);

// Remove or replace every occurrence, left to right without overlap; return how many there were
// (at most 32767: the count saturates, every occurrence is still replaced).
int16_t RemoveAll(std::string& text, std::string_view pattern);
int16_t ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement);

// Upper-case hexadecimal digits, "0"-padded in front to at least minLength characters
// (a negative value gives the eight digits of its two's complement).
std::string HexPad(int32_t value, int16_t minLength);

} // namespace common
