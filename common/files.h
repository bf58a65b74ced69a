// Small file routines. Paths are program text (UTF-8); file contents are Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace common {

// WriteTextFile modes.
inline constexpr int16_t wtfReplace = 0;
inline constexpr int16_t wtfAppend = -1;

// True when name holds none of : \ / * ? " < > | (nor a NUL). The empty name is valid.
bool IsValidFileName(std::string_view name);

// The text behind the last "\" or "/", or the whole path when there is none.
std::string GetFileNameFromPath(std::string_view path);

// Writes text (converted to Windows-1252) and CR LF: replacing the file (wtfReplace) or behind
// what it holds (wtfAppend). The old file stays as it was when the write fails; why (when given)
// gets the reason.
bool WriteTextFile(const std::string& path, std::string_view text, int16_t mode, std::string* why = nullptr);

// Adds every byte of a regular file (0-255) to sum, modulo 2^32; false when it cannot be read.
bool GetFileChecksum(const std::string& path, int32_t& sum);

// True when path names something that is not a folder and can be opened for reading.
bool FileExists(const std::string& path);

// True when path (a link followed) is a regular file that a save must not replace: the user may
// not write it, or it has no write permission at all.
bool isWriteProtected(const std::filesystem::path& path);

// Replaces target with bytes through a temporary file in the same folder, so that a failure
// at any point leaves the old file as it was. A new file gets the usual permissions, a
// replaced one keeps its own. A symbolic link is followed: its target is replaced and the link
// stays. A file the user may not write, or that has no write permission at all, is refused
// (EACCES) as a plain write would be. ec gets the reason of a failure.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::error_code& ec);
// The same, telling standard error the path and the reason of a failure, which errno keeps and
// why (when given) gets as text.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* why = nullptr);

// The line on standard error for a save that failed.
void tellSaveFailed(const std::string& path, const std::string& why);

// Reads a regular file, or its first maxBytes; false for a folder, a missing file or a read error.
bool readWholeFile(const std::filesystem::path& file, std::string& bytes, std::size_t maxBytes = SIZE_MAX);

} // namespace common
