#include "device/support_binding.h"

#include "common/app_paths.h"
#include "support/brimvalex_api.h"

#include <dlfcn.h>
#include <string>

namespace device {

namespace {

const SupportLibrary& processLibrary()
{
    // Not built again after a success; a failure is retried at the next call.
    static const SupportLibrary library(supportLibraryPath());
    return library;
}

// The export `name` as a pointer of the type its declaration in support/brimvalex_api.h gives.
template <typename Function>
Function* bind(const char* name)
{
    return reinterpret_cast<Function*>(processLibrary().symbol(name));
}

} // namespace

std::filesystem::path supportLibraryPath()
{
    return common::executableDir() / "libbrimvalex.so";
}

SupportLibrary::SupportLibrary(const std::filesystem::path& file)
    : file_(file)
{
    // A bare name would make the loader search other folders, the current one among them.
    if (!file.is_absolute())
        throw SupportLibraryError("The support library path " + file.string() + " is not absolute");
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = ::dlerror();
        throw SupportLibraryError("The support library " + file.string() + " cannot be loaded: " +
                                  (reason ? reason : "unknown reason"));
    }
}

void* SupportLibrary::symbol(const char* name) const
{
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    if (!address)
        throw SupportLibraryError("The support library " + file_.string() + " has no function " + name);
    return address;
}

std::int16_t OpenComm(const char* name, std::int16_t inQueue, std::int16_t outQueue)
{
    static const auto function = bind<decltype(::OpenComm)>("OpenComm");
    return function(name, inQueue, outQueue);
}

std::int16_t ReadComm(std::int16_t id, std::uint8_t* buffer, std::int16_t count)
{
    static const auto function = bind<decltype(::ReadComm)>("ReadComm");
    return function(id, buffer, count);
}

std::int16_t WriteComm(std::int16_t id, const std::uint8_t* buffer, std::int16_t count)
{
    static const auto function = bind<decltype(::WriteComm)>("WriteComm");
    return function(id, buffer, count);
}

std::int16_t CloseComm(std::int16_t id)
{
    static const auto function = bind<decltype(::CloseComm)>("CloseComm");
    return function(id);
}

std::int16_t FlushComm(std::int16_t id, std::int16_t queue)
{
    static const auto function = bind<decltype(::FlushComm)>("FlushComm");
    return function(id, queue);
}

std::int16_t GetCommError(std::int16_t id, support::CommStatus16* status)
{
    static const auto function = bind<decltype(::GetCommError)>("GetCommError");
    return function(id, status);
}

std::int16_t SetCommState16(const support::CommState16* state)
{
    static const auto function = bind<decltype(::SetCommState16)>("SetCommState16");
    return function(state);
}

std::uint32_t WaitHundredths(std::int16_t hundredths)
{
    static const auto function = bind<decltype(::WaitHundredths)>("WaitHundredths");
    return function(hundredths);
}

std::int16_t CalculateIFFT(std::int16_t taps, std::int16_t window, float* data)
{
    static const auto function = bind<decltype(::CalculateIFFT)>("CalculateIFFT");
    return function(taps, window, data);
}

std::int16_t MinMax(std::int16_t value, std::int16_t low, std::int16_t high)
{
    static const auto function = bind<decltype(::MinMax)>("MinMax");
    return function(value, low, high);
}

void CopyDataToBytes(void* destination, const void* source, std::int32_t count)
{
    static const auto function = bind<decltype(::CopyDataToBytes)>("CopyDataToBytes");
    function(destination, source, count);
}

void CopyData(void* destination, std::int32_t destinationOffset, const void* source, std::int32_t sourceOffset,
              std::int32_t count)
{
    static const auto function = bind<decltype(::CopyData)>("CopyData");
    function(destination, destinationOffset, source, sourceOffset, count);
}

std::int16_t DownloadCoefs(std::int16_t id, std::int32_t* coefs)
{
    static const auto function = bind<decltype(::DownloadCoefs)>("DownloadCoefs");
    return function(id, coefs);
}

} // namespace device
