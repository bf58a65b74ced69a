#include "common/folder_lock.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

// A lock's text is a few short lines; what lies beyond says nothing of its owner.
constexpr std::size_t LockTextMaxBytes = 4096;

std::string readFrom(int fd)
{
    std::string text(LockTextMaxBytes, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

// Synced, so that a power cut leaves the owner's name rather than an empty file.
void writeTo(int fd, std::string_view text)
{
    if (::ftruncate(fd, 0) != 0)
        return;
    for (off_t at = 0; !text.empty();) {
        const ssize_t n = ::pwrite(fd, text.data(), text.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(n));
        at += n;
    }
    ::fdatasync(fd);
}

// True when fd is still the file at path: a copy that ends removes its file while it holds it.
bool isFileAt(int fd, const std::filesystem::path& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// The lock file opened for writing, made when missing. A file this account may not write (left
// by a copy that ran under another one) is opened for reading: flock holds on that as well.
// -1 with errno the reason the file could not be opened for writing.
int openLockFile(const std::filesystem::path& file, bool& readOnly)
{
    // Not handed to child processes: a child would hold the lock after this copy ended.
    readOnly = false;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        return fd;
    const int why = errno;
    const int readable = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (readable < 0) {
        errno = why;
        return -1;
    }
    readOnly = true;
    return readable;
}

} // namespace

std::string lockText(long pid, std::string_view app, std::string_view host)
{
    return std::to_string(pid) + "\n" + std::string(app) + "\n" + std::string(host) + "\n";
}

std::optional<LockOwner> readLockText(std::string_view text)
{
    std::string_view lines[3];
    for (std::string_view& line : lines) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        line = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    LockOwner owner;
    const char* last = lines[0].data() + lines[0].size();
    const auto [ptr, ec] = std::from_chars(lines[0].data(), last, owner.pid);
    if (ec != std::errc{} || ptr != last || owner.pid <= 0 || lines[2].empty())
        return std::nullopt;
    owner.host = lines[2];
    return owner;
}

std::string thisMachine()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

FolderLock::FolderLock(std::filesystem::path file, std::string app) : file_(std::move(file)), app_(std::move(app)) {}

FolderLock::~FolderLock()
{
    if (fd_ < 0)
        return;
    // Removed while still held, and only when it is still ours: a file the user removed may
    // since have become another copy's.
    if (isFileAt(fd_, file_))
        ::unlink(file_.c_str());
    ::close(fd_);
}

FolderLock::Outcome FolderLock::acquire()
{
    // Another copy may remove the file between this open and the lock; the path then names a
    // new file or none, and the lock is tried again.
    for (int tries = 0; tries < 100; ++tries) {
        bool readOnly = false;
        const int fd = openLockFile(file_, readOnly);
        if (fd < 0) {
            error_ = errno;
            return Outcome::unlockable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            // A file no copy of this account can write names the copy that last wrote it, not
            // necessarily the one that holds it now.
            if (!readOnly)
                owner_ = readLockText(readFrom(fd)).value_or(LockOwner{});
            ::close(fd);
            if (why == EWOULDBLOCK)
                return Outcome::running;
            error_ = why;
            return Outcome::unlockable;
        }
        if (!isFileAt(fd, file_)) {
            ::close(fd);
            continue;
        }
        const std::string host = thisMachine();
        if (const auto named = readLockText(readFrom(fd)); named && named->host != host) {
            owner_ = *named;
            ::close(fd);
            return Outcome::otherMachine;
        }
        if (!readOnly)
            writeTo(fd, lockText(::getpid(), app_, host));
        fd_ = fd;
        return Outcome::owned;
    }
    error_ = EAGAIN;
    return Outcome::unlockable;
}

} // namespace common
