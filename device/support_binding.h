// The program's binding of the support library libbrimvalex.so. The library is loaded from the
// program's own folder (never the current folder) and each function is looked up by name when it
// is first called. Everything else in the program reaches the library through these functions.
#pragma once

#include "support/comm_records.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace device {

// The library or one of its functions cannot be found. what() is the whole reason, for standard
// error; told() the line for the user, naming the library and the folder it was looked for in.
class SupportLibraryError : public std::runtime_error {
public:
    explicit SupportLibraryError(const std::string& what, std::string told = {})
        : std::runtime_error(what), told_(told.empty() ? what : std::move(told))
    {
    }
    const std::string& told() const { return told_; }

private:
    std::string told_;
};

// libbrimvalex.so beside the running executable; empty when the program's own folder cannot be
// found, and the library then counts as missing.
std::filesystem::path supportLibraryPath();

// The folder of the executable that the link `self` names; empty when it cannot be read. Never
// the current folder: what lies there is wherever the program happened to be started.
std::filesystem::path programFolderFrom(const std::filesystem::path& self);

// Where the program's own folder is found: by default programFolderFrom("/proc/self/exe"). Tests
// put another in its place (an empty folder: not found). Every function is bound again from the
// new place. nullptr restores the default; returns the previous one.
using ProgramFolderFn = std::function<std::filesystem::path()>;
ProgramFolderFn setProgramFolder(ProgramFolderFn fn);

// A loaded support library. It stays loaded for the rest of the process.
class SupportLibrary {
public:
    explicit SupportLibrary(const std::filesystem::path& file);  // throws SupportLibraryError
    void* symbol(const char* name) const;                          // throws SupportLibraryError

private:
    std::filesystem::path file_;
    void* handle_;
};

// The 13 functions of the library; each throws SupportLibraryError when it cannot be bound.
std::int16_t OpenComm(const char* name, std::int16_t inQueue, std::int16_t outQueue);
std::int16_t ReadComm(std::int16_t id, std::uint8_t* buffer, std::int16_t count);
std::int16_t WriteComm(std::int16_t id, const std::uint8_t* buffer, std::int16_t count);
std::int16_t CloseComm(std::int16_t id);
std::int16_t FlushComm(std::int16_t id, std::int16_t queue);
std::int16_t GetCommError(std::int16_t id, support::CommStatus16* status);
std::int16_t SetCommState16(const support::CommState16* state);
// Clock reading in hundredths after waiting n hundredths; subtract readings as unsigned 32-bit values.
std::uint32_t WaitHundredths(std::int16_t hundredths);
// data: two planes of 4096 floats (support::ifftPlaneSize each).
std::int16_t CalculateIFFT(std::int16_t taps, std::int16_t window, float* data);
std::int16_t MinMax(std::int16_t value, std::int16_t low, std::int16_t high);
void CopyDataToBytes(void* destination, const void* source, std::int32_t count);
void CopyData(void* destination, std::int32_t destinationOffset, const void* source, std::int32_t sourceOffset,
              std::int32_t count);
// coefs: support::coefArraySize values. 0, or -1 when the reply was incomplete and nothing was stored.
std::int16_t DownloadCoefs(std::int16_t id, std::int32_t* coefs);

} // namespace device
