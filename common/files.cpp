/*
 * Implements the file helpers over POSIX calls. Reads go through openForReading and the Fd owner,
 * which closes the descriptor on every return path. Saves go through writeFileAtomically: it
 * resolves links with finalTarget, writes a hidden temporary file beside the target, syncs it,
 * renames it over the target and then syncs the folder. WriteTextFile builds the complete new
 * contents first, reading the old file when appending. Failures become errno values in an
 * error_code, and the string overload also prints them.
 */
#include "common/files.h"

#include "common/strings.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace common {

namespace {

// Owns one descriptor, where -1 means none, so the result of a failed open can be wrapped directly
// and tested with ok().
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
        // Cleared before closing so the destructor never closes this number a second time, even
        // after a failed close.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// write may take fewer bytes than asked, so the loop continues with the rest. EINTR is retried;
// any other error returns false with errno left set.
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
    // The umask can only be read by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool failed(std::error_code& ec, int why)
{
    // Always returns false, so callers can return it directly. A zero reason becomes EIO so that a
    // failure never reads as success.
    ec.assign(why != 0 ? why : EIO, std::generic_category());
    return false;
}

// The file a write to path lands in: a symbolic link is followed to its target (also one that
// does not exist yet), so that the link stays.
bool finalTarget(const std::filesystem::path& path, std::filesystem::path& file, std::error_code& ec)
{
    constexpr int MaxLinks = 40;
    file = path;
    for (int links = 0;; ++links) {
        // A trailing slash or a "." or ".." last part leaves no file to replace.
        if (file.filename().empty() || file.filename() == "." || file.filename() == "..")
            return failed(ec, EISDIR);
        struct stat st {};
        // Stops at the first path that is not a link, including one that does not exist yet, which
        // then becomes the new file.
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (links == MaxLinks)
            return failed(ec, ELOOP);
        std::error_code readEc;
        const std::filesystem::path to = std::filesystem::read_symlink(file, readEc);
        if (readEc) {
            ec = readEc;
            return false;
        }
        // A relative link target is resolved against the link's own folder: the link /a/b pointing
        // to ../c gives /a/../c.
        file = to.is_absolute() ? to : file.parent_path() / to;
    }
}

// Opens for reading without blocking on a fifo; refuses a folder, and with regularOnly
// everything that is not a regular file.
int openForReading(const std::string& path, bool regularOnly)
{
    // O_NONBLOCK keeps the open of a fifo with no writer from hanging. The fstat check then
    // refuses what the caller may not read.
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
    // The length is given explicitly so that the trailing NUL is part of the set; the literal
    // alone would end before it.
    return name.find_first_of(std::string_view(":\\/*?\"<>|\0", 10)) == std::string_view::npos;
}

std::string GetFileNameFromPath(std::string_view path)
{
    // Both separators count: "C:\dir\f.txt" gives "f.txt", and "dir/" gives the empty string.
    const std::size_t p = path.find_last_of("\\/");
    if (p == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(p + 1));
}

bool WriteTextFile(const std::string& path, std::string_view text, int16_t mode, std::string* why)
{
    std::string bytes;
    // Appending reads the whole old file into bytes and rewrites everything atomically, rather
    // than writing at the end in place. A missing file counts as empty.
    if (mode == wtfAppend) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec) && !readWholeFile(path, bytes)) {
            // The errno of the failed read is kept, with EIO when none was set.
            const int error = errno != 0 ? errno : EIO;
            const std::string reason = std::error_code(error, std::generic_category()).message();
            tellSaveFailed(path, reason);
            if (why)
                *why = reason;
            errno = error;
            return false;
        }
    }
    bytes += utf8ToWindows1252(text);
    bytes += "\r\n";
    return writeFileAtomically(path, bytes, why);
}

bool GetFileChecksum(const std::string& path, int32_t& sum)
{
    Fd fd(openForReading(path, true));
    if (!fd.ok())
        return false;
    // Starts from the caller's sum, so several files can be summed in turn. Unsigned arithmetic
    // wraps: a sum of -1 plus a byte 2 gives 1.
    auto total = static_cast<uint32_t>(sum);
    std::vector<unsigned char> buf(65536);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means end of file and a negative value means an error. On an error, sum still
        // receives the bytes added so far.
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
    // Anything that opens for reading counts, a fifo or device too; only a folder or a failed open
    // does not.
    Fd fd(openForReading(path, false));
    return fd.ok();
}

bool isWriteProtected(const std::filesystem::path& path)
{
    struct stat st {};
    // Missing paths and anything other than a regular file are not reported protected; the write
    // itself decides for them.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // A file without any write bit is read-only for root too.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 || (st.st_mode & 0222) == 0;
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::error_code& ec)
{
    ec.clear();
    std::filesystem::path file;
    if (!finalTarget(target, file, ec))
        return false;
    // The temporary file sits in the same folder so the rename stays within one file system.
    // /d/notes.txt gives /d/.notes.txt.XXXXXX, whose Xs mkostemp replaces.
    std::string temp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    if (file.parent_path().empty())
        temp = "." + file.filename().string() + ".XXXXXX";
    struct stat st {};
    const bool replacing = ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // A file the user may not write stays as it is, as under a plain write.
    errno = 0;
    if (replacing && isWriteProtected(file))
        return failed(ec, errno == EROFS ? EROFS : EACCES);
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.ok())
        return failed(ec, errno);
    // mkostemp creates the file with mode 0600, so a replaced file's own bits, special ones
    // included, or the umask-based mode are set explicitly.
    const mode_t mode = replacing ? (st.st_mode & 07777) : newFileMode();
    // Each step runs only after the previous one succeeds, so errno belongs to the first failure.
    const bool written = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    int why = written ? 0 : errno;
    // close can report a delayed write error, so it is checked; only the first error is kept.
    if (!fd.close() && why == 0)
        why = errno;
    // The rename runs only for a complete, synced and closed temporary file. It replaces the
    // target in one step.
    if (why == 0 && ::rename(temp.c_str(), file.c_str()) != 0)
        why = errno;
    if (why != 0) {
        ::unlink(temp.c_str());
        return failed(ec, why);
    }
    // Make the rename itself durable; a folder that cannot be synced does not undo the write.
    Fd dir(::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.ok())
        ::fsync(dir.get());
    return true;
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* why)
{
    std::error_code ec;
    if (writeFileAtomically(target, bytes, ec))
        return true;
    tellSaveFailed(target.string(), ec.message());
    if (why)
        *why = ec.message();
    // errno is set last, after the message has been printed, so that the caller sees the save's
    // own reason.
    errno = ec.value();
    return false;
}

void tellSaveFailed(const std::string& path, const std::string& why)
{
    std::cerr << "brimvalex: " << path << " could not be saved: " << why << '\n';
}

bool readWholeFile(const std::filesystem::path& file, std::string& bytes, std::size_t maxBytes)
{
    Fd fd(openForReading(file.string(), true));
    if (!fd.ok())
        return false;
    std::string out;
    char buf[65536];
    // Each read asks for at most what is left below maxBytes, so a 100-byte file with maxBytes 10
    // yields exactly 10 bytes.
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
    // bytes is replaced only on success; a failed read leaves the caller's string as it was.
    bytes = std::move(out);
    return true;
}

} // namespace common
