// Small helpers shared by the tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& bytes);
// text with its CR LF line number line (from 1) replaced by value.
std::string withLine(std::string text, int line, const std::string& value);

// While it lives, every write that would make a file larger than the given size fails (also
// for root, who writes into read-only folders).
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long oldSoft_ = 0;
    void (*oldHandler_)(int) = nullptr;
};

// Sets an environment variable (or, without a value, removes it) while it lives; then puts back
// exactly what it found: the old value, or no variable at all.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::optional<std::string>& value);
    ~EnvironmentVariable();
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// True when the tests run as root, who reads and writes files and folders whatever their
// permissions say.
bool runningAsRoot();
// For a check that a permission stops a write: true when it can mean something here; as root,
// false after standard output names what is left out and why.
bool permissionsHold(const std::string& what);

// Folder of the running test program (where the support library lies).
std::filesystem::path buildBinDir();

} // namespace testsupport
