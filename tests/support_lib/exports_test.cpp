// The support library's shape: exactly its 13 C functions, no Qt, bound from the program's folder.
#include "device/support_binding.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Runs the command through the shell and returns its standard output, read in chunks until fread
// gives zero; a failed popen gives an empty string, and pclose as deleter closes the pipe and
// waits for the command.
std::string commandOutput(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return {};
    std::string out;
    std::array<char, 4096> chunk{};
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get()))
        out.append(chunk.data(), n);
    return out;
}

std::string libraryFile()
{
    // The library is taken from beside the test binary, the same place the binding looks.
    return (testsupport::buildBinDir() / "libbrimvalex.so").string();
}

} // namespace

TEST(SupportLibraryShape, ExportsExactlyItsThirteenFunctions)
{
    // nm -D --defined-only prints each dynamic symbol the library itself defines as address, kind
    // letter and name; the quotes keep a path with spaces as one argument.
    std::istringstream lines(commandOutput("nm -D --defined-only '" + libraryFile() + "'"));
    std::set<std::string> names;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, kind, name;
        fields >> address >> kind >> name;
        // A line with fewer than three fields leaves name empty and is skipped.
        if (!name.empty())
            names.insert(name);
    }
    const std::set<std::string> expected{"OpenComm",      "ReadComm",        "WriteComm", "CloseComm",
                                         "FlushComm",     "GetCommError",    "SetCommState16",
                                         "WaitHundredths", "CalculateIFFT",  "MinMax",
                                         "CopyDataToBytes", "CopyData",      "DownloadCoefs"};
    // Comparing sets catches both an extra export and a missing one.
    EXPECT_EQ(names, expected);
}

TEST(SupportLibraryShape, NeedsNoQt)
{
    const std::string deps = commandOutput("ldd '" + libraryFile() + "'");
    // Requiring libc first proves ldd listed dependencies at all, so an empty or failed output
    // cannot pass the Qt check.
    ASSERT_NE(deps.find("libc.so"), std::string::npos) << deps;
    EXPECT_EQ(deps.find("Qt"), std::string::npos) << deps;
}

TEST(SupportBinding, LoadsTheLibraryBesideTheProgram)
{
    const auto path = device::supportLibraryPath();
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path, testsupport::buildBinDir() / "libbrimvalex.so");
    const device::SupportLibrary library(path);
    EXPECT_NE(library.symbol("CalculateIFFT"), nullptr);
    EXPECT_EQ(device::MinMax(700, 29, 600), 600);
}

TEST(SupportBinding, NamesWhatIsMissing)
{
    testsupport::TempDir dir;
    try {
        device::SupportLibrary missing(dir / "libbrimvalex.so");
        FAIL() << "a missing library loaded";
    } catch (const device::SupportLibraryError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "libbrimvalex.so").string()), std::string::npos) << e.what();
        // told() is the sentence meant for the user, naming the file and its folder, while what()
        // must carry the full path.
        EXPECT_EQ(e.told(), "The support library libbrimvalex.so was not found in " + dir.path().string() + ".");
    }
    // A bare file name with no folder throws as well.
    EXPECT_THROW(device::SupportLibrary("libbrimvalex.so"), device::SupportLibraryError);

    const device::SupportLibrary library(device::supportLibraryPath());
    try {
        // An unknown name throws instead of giving null.
        library.symbol("OpenComm32");
        FAIL() << "an unknown function was found";
    } catch (const device::SupportLibraryError& e) {
        EXPECT_NE(std::string(e.what()).find("OpenComm32"), std::string::npos) << e.what();
        EXPECT_EQ(e.told(), "The support library libbrimvalex.so in " + testsupport::buildBinDir().string() +
                                " has no function OpenComm32.");
    }
}

// When the program's own path cannot be read, the library counts as missing: nothing is loaded
// from the current folder, whatever lies there. Once the path reads again, it binds as before.
TEST(SupportBinding, AnUnreadableOwnPathLoadsNothingFromTheCurrentFolder)
{
    // A path that cannot be read as a link gives an empty folder; calling programFolderFrom alone
    // changes nothing, as MinMax still works.
    EXPECT_EQ(device::programFolderFrom("/nonexistent/brimvalex-self"), std::filesystem::path{});
    EXPECT_EQ(device::MinMax(700, 29, 600), 600);

    testsupport::TempDir dir;
    const std::filesystem::path copy = dir / "libbrimvalex.so";
    // A real copy of the library in the current folder: if an empty folder were taken to mean the
    // current one, this file would be loaded.
    std::filesystem::copy_file(device::supportLibraryPath(), copy);
    const std::filesystem::path startedIn = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // setProgramFolder swaps the function that finds the program's folder and returns the one it
    // replaced, which is put back below.
    const device::ProgramFolderFn previous =
        device::setProgramFolder([] { return device::programFolderFrom("/nonexistent/brimvalex-self"); });

    EXPECT_EQ(device::supportLibraryPath(), std::filesystem::path{});
    // MinMax worked before the swap and now throws: each bound call follows the current folder
    // function, and with no folder it refuses to load.
    EXPECT_THROW(device::MinMax(700, 29, 600), device::SupportLibraryError);
    EXPECT_THROW(device::CalculateIFFT(16, 0, nullptr), device::SupportLibraryError);
    // RTLD_NOLOAD gives a handle only for a file already loaded, so null proves the copy was never
    // opened.
    EXPECT_EQ(::dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "loaded from the current folder";

    // The folder function goes back before the working folder, and MinMax then binds as before.
    device::setProgramFolder(previous);
    std::filesystem::current_path(startedIn);
    EXPECT_EQ(device::MinMax(700, 29, 600), 600);
}
