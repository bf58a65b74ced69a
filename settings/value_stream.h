// The text form of the program's data files: one value per line, CR LF after every line,
// Windows-1252 text, numbers the same in every locale. ValueWriter builds the bytes of a file;
// ValueReader reads them back value by value (a quoted string may span lines). A file an editor
// saved with a UTF-8 byte-order mark holds UTF-8 text; the writer keeps Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace settings {

// A value that is missing or does not convert; line is the file line it was expected on.
class ValueFormatError : public std::runtime_error {
public:
    ValueFormatError(long line, const std::string& what);
    long line() const { return line_; }

private:
    long line_;
};

class ValueWriter {
public:
    void writeInteger(int16_t v);
    void writeLong(int32_t v);
    void writeByte(uint8_t v);
    void writeSingle(float v);  // fewest digits (7 where they suffice) that read back to the same value
    // UTF-8 text, stored between double quotes; a double quote inside becomes an apostrophe.
    void writeString(std::string_view text);

    const std::string& bytes() const { return bytes_; }
    // Values written; a text holding line breaks spans more lines of the file.
    long lines() const { return lines_; }

private:
    void line(std::string_view text);
    std::string bytes_;
    long lines_ = 0;
};

class ValueReader {
public:
    explicit ValueReader(std::string bytes);

    // True when nothing but blanks and line ends is left.
    bool atEnd() const;
    int16_t readInteger();
    int32_t readLong();
    uint8_t readByte();
    float readSingle();
    std::string readString();  // as UTF-8, whichever encoding the file holds
    void skipValue();          // reads one value as text and drops it
    // File line of the next value (1-based), for messages.
    long line() const { return line_; }
    // Set by a reader whose record, block or curve the file did not hold whole, so that the
    // one who opened the file can tell the user once.
    void markCutShort() { cutShort_ = true; }
    bool cutShort() const { return cutShort_; }

private:
    std::string nextToken(bool& quoted);
    [[noreturn]] void fail(long line, const std::string& why) const;
    std::string bytes_;
    std::size_t pos_ = 0;
    long line_ = 1;
    bool cutShort_ = false;
    bool utf8_ = false;  // the file began with a UTF-8 byte-order mark
};

// Reads a whole regular file; anything else (a folder, a missing file) throws
// std::filesystem::filesystem_error or ValueFormatError.
std::string readWholeFile(const std::filesystem::path& path);

// Writes bytes to a temporary file in the target's folder and renames it over the target, so
// that a failed write leaves the old file as it was. Returns false (and leaves no temporary file
// behind) when anything fails; why (when given) gets the reason.
bool writeFileReplacing(const std::filesystem::path& path, std::string_view bytes, std::string* why = nullptr);

} // namespace settings
