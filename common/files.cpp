#include "common/files.h"

#include "common/strings.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace common {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Closes now, reporting whether the close succeeded.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Opens for reading without blocking on a fifo; refuses a folder, and with regularOnly
// everything that is not a regular file.
int openForReading(const std::string& path, bool regularOnly)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (regularOnly && !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool IsValidFileName(std::string_view name)
{
    return name.find_first_of(std::string_view(":\\/*?\"<>|\0", 10)) == std::string_view::npos;
}

std::string GetFileNameFromPath(std::string_view path)
{
    const std::size_t p = path.find_last_of("\\/");
    if (p == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(p + 1));
}

bool WriteTextFile(const std::string& path, std::string_view text, int16_t mode)
{
    std::string bytes;
    if (mode == wtfAppend) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec) && !readWholeFile(path, bytes))
            return false;
    }
    bytes += utf8ToWindows1252(text);
    bytes += "\r\n";
    return writeFileAtomically(path, bytes);
}

bool GetFileChecksum(const std::string& path, int32_t& sum)
{
    Fd fd(openForReading(path, true));
    if (!fd.ok())
        return false;
    auto total = static_cast<uint32_t>(sum);
    std::vector<unsigned char> buf(65536);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t i = 0; i < n; ++i)
            total += buf[static_cast<std::size_t>(i)];
    }
    sum = static_cast<int32_t>(total);
    return ok;
}

bool FileExists(const std::string& path)
{
    Fd fd(openForReading(path, false));
    return fd.ok();
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes)
{
    if (target.filename().empty())
        return false;
    std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    if (target.parent_path().empty())
        temp = "." + target.filename().string() + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.ok())
        return false;
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : newFileMode();
    const bool written = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    if (!fd.close() || !written || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a folder that cannot be synced does not undo the write.
    Fd dir(::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.ok())
        ::fsync(dir.get());
    return true;
}

bool readWholeFile(const std::filesystem::path& file, std::string& bytes, std::size_t maxBytes)
{
    Fd fd(openForReading(file.string(), true));
    if (!fd.ok())
        return false;
    std::string out;
    char buf[65536];
    while (out.size() < maxBytes) {
        const ssize_t n = ::read(fd.get(), buf, std::min(sizeof buf, maxBytes - out.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    bytes = std::move(out);
    return true;
}

} // namespace common
