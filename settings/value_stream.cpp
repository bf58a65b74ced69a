/*
 * Turns values into the bytes of a line-per-value text file and reads them back. ValueWriter
 * appends each value with CR LF, quoting text and converting it to Windows-1252. ValueReader keeps
 * the whole file, starts after any UTF-8 byte-order mark and lets nextToken take one value per
 * call while counting file lines. Typed reads convert that value and throw ValueFormatError
 * carrying the line where the value began.
 */
#include "settings/value_stream.h"

#include "common/byte_order_mark.h"
#include "common/files.h"
#include "common/number_text.h"
#include "common/strings.h"

#include <optional>

namespace settings {

ValueFormatError::ValueFormatError(long line, const std::string& what)
    : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line)
{
}

// ---- ValueWriter ----------------------------------------------------------------------------

void ValueWriter::line(std::string_view text)
{
    bytes_.append(text);
    bytes_.append("\r\n");
    // Counts values, not file lines, so a text with line breaks still adds one.
    ++lines_;
}

void ValueWriter::writeInteger(int16_t v) { line(common::formatInteger(v)); }
void ValueWriter::writeLong(int32_t v) { line(common::formatInteger(v)); }
void ValueWriter::writeByte(uint8_t v) { line(common::formatInteger(v)); }
void ValueWriter::writeSingle(float v) { line(common::formatSingle(v)); }

void ValueWriter::writeString(std::string_view text)
{
    // A double quote would end the value early and shift every later line.
    std::string safe(text);
    for (char& c : safe)
        if (c == '"')
            c = '\'';
    // Only the copy changes; the caller's text keeps its quotes.
    line("\"" + common::utf8ToWindows1252(safe) + "\"");
}

// ---- ValueReader ----------------------------------------------------------------------------

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

} // namespace

ValueReader::ValueReader(std::string bytes) : bytes_(std::move(bytes))
{
    std::string_view text = bytes_;
    utf8_ = common::dropByteOrderMark(text);
    // The view's size shrinks by the mark's length, so pos_ starts after the mark, or at 0 without
    // one.
    pos_ = bytes_.size() - text.size();
}

bool ValueReader::atEnd() const
{
    // Does not move pos_; nextToken asks it first, so trailing blank lines count as the end rather
    // than as an empty value.
    for (std::size_t i = pos_; i < bytes_.size(); ++i)
        if (!isBlank(bytes_[i]) && !isLineEnd(bytes_[i]))
            return false;
    return true;
}

void ValueReader::fail(long line, const std::string& why) const { throw ValueFormatError(line, why); }

std::string ValueReader::nextToken(bool& quoted)
{
    // Kept so an error names the line where the value began, even when quoted text spans lines.
    const long startLine = line_;
    if (atEnd())
        fail(startLine, "value missing at the end of the file");
    while (pos_ < bytes_.size() && isBlank(bytes_[pos_]))
        ++pos_;
    std::string token;
    quoted = pos_ < bytes_.size() && bytes_[pos_] == '"';
    if (quoted) {
        // The search crosses line ends and knows no escape, so a quoted value runs to the next
        // double quote anywhere.
        const std::size_t close = bytes_.find('"', pos_ + 1);
        if (close == std::string::npos)
            fail(startLine, "text without its closing quote");
        token = bytes_.substr(pos_ + 1, close - pos_ - 1);
        // A CR LF pair counts once, through its LF; e.g. a\r\nb\rc adds 2 lines.
        for (char c : token)
            if (c == '\n')
                ++line_;
        // CR alone also ends a line inside the text.
        for (std::size_t i = 0; i < token.size(); ++i)
            if (token[i] == '\r' && (i + 1 >= token.size() || token[i + 1] != '\n'))
                ++line_;
        pos_ = close + 1;
        // Anything after the closing quote on that line is dropped.
        while (pos_ < bytes_.size() && !isLineEnd(bytes_[pos_]))
            ++pos_;
    } else {
        const std::size_t start = pos_;
        while (pos_ < bytes_.size() && !isLineEnd(bytes_[pos_]))
            ++pos_;
        token = bytes_.substr(start, pos_ - start);
        // An empty line in mid-file gives an empty token rather than being skipped.
        while (!token.empty() && isBlank(token.back()))
            token.pop_back();
    }
    // One line end: CR LF, LF or CR.
    if (pos_ < bytes_.size() && bytes_[pos_] == '\r') {
        ++pos_;
        if (pos_ < bytes_.size() && bytes_[pos_] == '\n')
            ++pos_;
    } else if (pos_ < bytes_.size() && bytes_[pos_] == '\n') {
        ++pos_;
    }
    // Counts the value's own line end, also for a last line without one.
    ++line_;
    return token;
}

namespace {

template <class T>
T convert(std::optional<T> v, long line, const std::string& token, const char* kind)
{
    if (!v)
        throw ValueFormatError(line, "\"" + token + "\" is not " + kind);
    return *v;
}

} // namespace

int16_t ValueReader::readInteger()
{
    const long at = line_;
    bool quoted = false;
    const std::string t = nextToken(quoted);
    // A quoted token never converts, so "5" in quotes is refused as a number.
    return convert(quoted ? std::nullopt : common::parseInt16(t), at, t, "an Integer");
}

int32_t ValueReader::readLong()
{
    const long at = line_;
    bool quoted = false;
    const std::string t = nextToken(quoted);
    return convert(quoted ? std::nullopt : common::parseInt32(t), at, t, "a Long");
}

uint8_t ValueReader::readByte()
{
    const long at = line_;
    bool quoted = false;
    const std::string t = nextToken(quoted);
    return convert(quoted ? std::nullopt : common::parseByte(t), at, t, "a Byte");
}

float ValueReader::readSingle()
{
    const long at = line_;
    bool quoted = false;
    const std::string t = nextToken(quoted);
    return convert(quoted ? std::nullopt : common::parseSingle(t), at, t, "a Single");
}

std::string ValueReader::readString()
{
    bool quoted = false;
    std::string text = nextToken(quoted);
    // Bytes that cannot be UTF-8 were written by a program that ignored the mark.
    return utf8_ && common::isValidUtf8(text) ? text : common::windows1252ToUtf8(text);
}

void ValueReader::skipValue()
{
    bool quoted = false;
    // Still advances the line count and throws at the end of the file.
    nextToken(quoted);
}

// ---- Files ----------------------------------------------------------------------------------

std::string readWholeFile(const std::filesystem::path& path)
{
    std::string bytes;
    if (!common::readWholeFile(path, bytes))
        throw ValueFormatError(0, path.string() + " cannot be read as a file");
    return bytes;
}

bool writeFileReplacing(const std::filesystem::path& path, std::string_view bytes, std::string* why)
{
    return common::writeFileAtomically(path, bytes, why);
}

} // namespace settings
