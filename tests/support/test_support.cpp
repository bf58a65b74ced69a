/*
 * Implements the shared test helpers. Three scope guards each save one piece of process state in
 * the constructor and restore it in the destructor: a temporary folder, the soft file-size limit
 * together with the SIGXFSZ handler, and one environment variable. Plain functions read and write
 * whole files, replace one CR LF line, report whether the process runs as root and find the test
 * binary's folder.
 */
#include "support/test_support.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's writable buffer; on
    // success that buffer holds the name of the folder it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "brimvalex-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // A test may take write permission from the folder itself, which would keep remove_all from
    // deleting its contents; errors go to ec so the destructor never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string withLine(std::string text, int line, const std::string& value)
{
    std::size_t at = 0;
    for (int k = 1; k < line; ++k)
        at = text.find("\r\n", at) + 2;
    text.replace(at, text.find("\r\n", at) - at, value);
    return text;
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    oldSoft_ = limit.rlim_cur;
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of the signal
    // ending the test process; the old handler is kept for the destructor.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft value goes back; the hard limit is reread, not saved.
    limit.rlim_cur = oldSoft_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler_);
}

EnvironmentVariable::EnvironmentVariable(const char* name, const std::optional<std::string>& value) : name_(name)
{
    // getenv gives null for an unset variable, so old_ stays empty and the destructor removes the
    // variable instead of setting it to an empty string.
    if (const char* old = std::getenv(name))
        old_ = old;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

EnvironmentVariable::~EnvironmentVariable()
{
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

bool runningAsRoot() { return ::geteuid() == 0; }

bool permissionsHold(const std::string& what)
{
    if (!runningAsRoot())
        return true;
    std::cout << what << ": left out, it needs an account that is not root (root writes whatever the permissions say)\n";
    return false;
}

std::filesystem::path buildBinDir()
{
    // /proc/self/exe links to the running executable, so the result does not depend on the current
    // folder.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

} // namespace testsupport
