/*
 * Loads libbrimvalex.so from the executable's own folder and forwards each wrapper below to the
 * library export of the same name. Each wrapper keeps a static Export, which resolves its symbol
 * on first use through processLibrary(). processLibrary() in turn builds one SupportLibrary from
 * supportLibraryPath(). setProgramFolder() swaps the folder lookup and bumps a generation counter.
 * processLibrary() and each Export compare their stored generation with that counter, so the next
 * call after a swap loads and binds again. Failures surface as SupportLibraryError, and a failed
 * load is tried again on the next call.
 */
#include "device/support_binding.h"

#include "support/brimvalex_api.h"

#include <dlfcn.h>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace device {

namespace {

constexpr const char* LibraryFileName = "libbrimvalex.so";

// Empty until setProgramFolder() fills it; an empty function makes supportLibraryPath() fall back
// to /proc/self/exe.
ProgramFolderFn& programFolder()
{
    static ProgramFolderFn fn;
    return fn;
}

// Changes whenever the program's folder is put elsewhere, so that everything is bound again.
unsigned& bindingGeneration()
{
    // Starts at 0, the same value loadedFor and boundFor_ start with, so a first call is caught by
    // the null or empty checks rather than by a generation difference.
    static unsigned generation = 0;
    return generation;
}

const SupportLibrary& processLibrary()
{
    // Loaded once (again only when the folder is put elsewhere); a failure is retried at the next call.
    static std::optional<SupportLibrary> library;
    static unsigned loadedFor = 0;
    // Example: after one setProgramFolder() call the generation is 1 while loadedFor is still 0,
    // so the library is built again from the new folder.
    if (!library || loadedFor != bindingGeneration()) {
        // Dropped before loading, so a missing folder or a throwing constructor leaves no library
        // behind and the next call tries again instead of returning the old one.
        library.reset();
        const std::filesystem::path file = supportLibraryPath();
        if (file.empty())
            throw SupportLibraryError("The program's own folder cannot be found, so the support library is missing",
                                      "The support library " + std::string(LibraryFileName) +
                                          " was not found: the program's own folder cannot be read.");
        // If the constructor throws, loadedFor keeps its old value and the optional stays empty.
        library.emplace(file);
        loadedFor = bindingGeneration();
    }
    return *library;
}

// One export, looked up by name at its first call and typed as its declaration in
// support/brimvalex_api.h gives.
template <typename Function>
class Export {
public:
    explicit Export(const char* name)
        : name_(name)
    {
    }
    Function* operator()()
    {
        // Rebinding after a generation change looks the name up in the newly loaded library. If
        // processLibrary() or symbol() throws, function_ and boundFor_ keep their old values.
        if (!function_ || boundFor_ != bindingGeneration()) {
            // symbol() throws instead of returning null, so function_ is non-null once this line
            // completes.
            function_ = reinterpret_cast<Function*>(processLibrary().symbol(name_));
            boundFor_ = bindingGeneration();
        }
        return function_;
    }

private:
    const char* name_;
    Function* function_ = nullptr;
    unsigned boundFor_ = 0;
};

} // namespace

// read_symlink fails when self is not a link or cannot be read. A relative target is refused, so
// the result never depends on the current folder. Example: a link to /opt/app/bin/prog gives
// /opt/app/bin.
std::filesystem::path programFolderFrom(const std::filesystem::path& self)
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink(self, ec);
    return ec || !exe.is_absolute() ? std::filesystem::path{} : exe.parent_path();
}

std::filesystem::path supportLibraryPath()
{
    // A replacement folder function wins outright; if it returns an empty path, there is no
    // fallback to /proc/self/exe.
    const std::filesystem::path folder =
        programFolder() ? programFolder()() : programFolderFrom("/proc/self/exe");
    // An empty folder stays empty so that processLibrary() reports a missing folder. Otherwise
    // dlopen would be handed a bare file name.
    return folder.empty() ? folder : folder / LibraryFileName;
}

ProgramFolderFn setProgramFolder(ProgramFolderFn fn)
{
    // The old function is moved out before the new one is stored. Passing nullptr stores an empty
    // function, which restores the default lookup.
    ProgramFolderFn previous = std::move(programFolder());
    programFolder() = std::move(fn);
    // Bumped even when the same function is set again, so the next call of any wrapper reloads and
    // rebinds.
    ++bindingGeneration();
    return previous;
}

SupportLibrary::SupportLibrary(const std::filesystem::path& file)
    : file_(file)
{
    // A bare name would make the loader search other folders, the current one among them.
    if (!file.is_absolute())
        throw SupportLibraryError("The support library path " + file.string() + " is not absolute");
    // RTLD_NOW resolves every undefined symbol of the library at load time, so a missing
    // dependency fails here and not at some later call. RTLD_LOCAL keeps its symbols out of
    // lookups made for other libraries.
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // Read straight after the failed dlopen, before any other call can replace the message.
        const char* reason = ::dlerror();
        std::error_code ec;
        const std::string folder = file.parent_path().string();
        // Tells an absent file apart from one present but unloadable. If exists() itself fails,
        // the file counts as not found.
        const std::string told = std::filesystem::exists(file, ec)
                                     ? "The support library " + file.filename().string() + " in " + folder +
                                           " cannot be loaded."
                                     : "The support library " + file.filename().string() + " was not found in " +
                                           folder + ".";
        throw SupportLibraryError("The support library " + file.string() + " cannot be loaded: " +
                                      (reason ? reason : "unknown reason"),
                                  told);
    }
}

void* SupportLibrary::symbol(const char* name) const
{
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    // A null address is reported as a missing function, naming both the library and its folder.
    if (!address)
        throw SupportLibraryError("The support library " + file_.string() + " has no function " + name,
                                  "The support library " + file_.filename().string() + " in " +
                                      file_.parent_path().string() + " has no function " + name + ".");
    return address;
}

std::int16_t OpenComm(const char* name, std::int16_t inQueue, std::int16_t outQueue)
{
    // decltype of the declaration in brimvalex_api.h fixes the pointer type, so arguments pass
    // through unchanged. The same pattern holds for each wrapper, and a binding failure propagates
    // out of the call as SupportLibraryError.
    static Export<decltype(::OpenComm)> function("OpenComm");
    return function()(name, inQueue, outQueue);
}

std::int16_t ReadComm(std::int16_t id, std::uint8_t* buffer, std::int16_t count)
{
    static Export<decltype(::ReadComm)> function("ReadComm");
    return function()(id, buffer, count);
}

std::int16_t WriteComm(std::int16_t id, const std::uint8_t* buffer, std::int16_t count)
{
    static Export<decltype(::WriteComm)> function("WriteComm");
    return function()(id, buffer, count);
}

std::int16_t CloseComm(std::int16_t id)
{
    static Export<decltype(::CloseComm)> function("CloseComm");
    return function()(id);
}

std::int16_t FlushComm(std::int16_t id, std::int16_t queue)
{
    static Export<decltype(::FlushComm)> function("FlushComm");
    return function()(id, queue);
}

std::int16_t GetCommError(std::int16_t id, support::CommStatus16* status)
{
    static Export<decltype(::GetCommError)> function("GetCommError");
    return function()(id, status);
}

std::int16_t SetCommState16(const support::CommState16* state)
{
    static Export<decltype(::SetCommState16)> function("SetCommState16");
    return function()(state);
}

std::uint32_t WaitHundredths(std::int16_t hundredths)
{
    static Export<decltype(::WaitHundredths)> function("WaitHundredths");
    return function()(hundredths);
}

std::int16_t CalculateIFFT(std::int16_t taps, std::int16_t window, float* data)
{
    static Export<decltype(::CalculateIFFT)> function("CalculateIFFT");
    return function()(taps, window, data);
}

std::int16_t MinMax(std::int16_t value, std::int16_t low, std::int16_t high)
{
    static Export<decltype(::MinMax)> function("MinMax");
    return function()(value, low, high);
}

void CopyDataToBytes(void* destination, const void* source, std::int32_t count)
{
    static Export<decltype(::CopyDataToBytes)> function("CopyDataToBytes");
    function()(destination, source, count);
}

void CopyData(void* destination, std::int32_t destinationOffset, const void* source, std::int32_t sourceOffset,
              std::int32_t count)
{
    static Export<decltype(::CopyData)> function("CopyData");
    function()(destination, destinationOffset, source, sourceOffset, count);
}

std::int16_t DownloadCoefs(std::int16_t id, std::int32_t* coefs)
{
    static Export<decltype(::DownloadCoefs)> function("DownloadCoefs");
    return function()(id, coefs);
}

} // namespace device
