/*
 * Saves a printed PDF to the file the user named by way of a temporary file in the same folder.
 * The constructor follows links, refuses folders and write-protected files, creates the temporary
 * file and points a private PDF QPrinter at it with the user's printer settings. The caller prints
 * on printer(), ends the document, then calls commit, which checks the PDF's trailer, gives the
 * temporary file the old file's permissions, syncs it and renames it over the target. Every
 * failure goes through fail, which removes the temporary file before throwing PrintError; the
 * destructor removes one that was never committed.
 */
#include "analysis/printing/pdf_file_save.h"

#include "analysis/printing/print_surface.h"
#include "common/files.h"

#include <QPrinter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace analysis {

namespace {

namespace fs = std::filesystem;

std::string reasonOf(int error)
{
    // An error of 0 becomes EIO, so a message never reads as a success.
    return std::error_code(error != 0 ? error : EIO, std::generic_category()).message();
}

// A save through a link replaces the link's target, so that the link stays.
bool followLinks(fs::path& file, int& error)
{
    constexpr int MaxLinks = 40;
    // At most 41 checks (links 0 through 40) before giving up with ELOOP.
    for (int links = 0; links <= MaxLinks; ++links) {
        struct stat st {};
        // A name that does not exist yet also ends the walk successfully, since a save may create
        // a new file.
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::error_code ec;
        const fs::path to = fs::read_symlink(file, ec);
        if (ec) {
            error = ec.value();
            return false;
        }
        // A relative link target is taken from the link's own folder.
        file = to.is_absolute() ? to : file.parent_path() / to;
    }
    error = ELOOP;
    return false;
}

mode_t newFileMode()
{
    // The mask can only be read by setting it, so the second call puts it back; a mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Qt does not tell why its writes to the file failed; one more byte meets the same refusal and
// names it (a full disk, a quota, a size limit).
std::string whyCut(const std::string& temp)
{
    // O_APPEND puts the test byte after what Qt wrote, and fsync brings out delayed refusals such
    // as a quota.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return reasonOf(errno);
    int why = 0;
    if (::write(fd, "\n", 1) != 1 || ::fsync(fd) != 0)
        why = errno;
    ::close(fd);
    return why != 0 ? reasonOf(why) : std::string("the PDF was not written to its end");
}

} // namespace

bool EndsWithPdfTrailer(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char tail[256];
    struct stat st {};
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0) {
        // Reads the last 256 bytes, or the whole file when it is shorter.
        const off_t from = st.st_size > off_t(sizeof tail) ? st.st_size - off_t(sizeof tail) : 0;
        got = ::pread(fd, tail, sizeof tail, from);
    }
    ::close(fd);
    if (got <= 0)
        return false;
    std::string_view text(tail, static_cast<std::size_t>(got));
    // Trailing blanks, line ends and NUL bytes are stripped; a tail that is only these counts as
    // no trailer.
    const std::size_t last = text.find_last_not_of(std::string_view(" \t\r\n\f\0", 6));
    if (last == std::string_view::npos)
        return false;
    text = text.substr(0, last + 1);
    constexpr std::string_view Trailer = "%%EOF";
    return text.size() >= Trailer.size() && text.substr(text.size() - Trailer.size()) == Trailer;
}

PdfFileSave::PdfFileSave(const QPrinter& like) : named_(like.outputFileName().toStdString())
{
    fs::path file = named_;
    int error = 0;
    // Links are followed first so that the temporary file sits beside the real target, on the same
    // file system the rename needs.
    if (!followLinks(file, error))
        fail(reasonOf(error));
    file_ = file.string();
    struct stat st {};
    if (::stat(file_.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        fail(reasonOf(EISDIR));
    // A file the user made read-only stays as it is, as under a plain write.
    errno = 0;
    if (common::isWriteProtected(file))
        fail(reasonOf(errno == EROFS ? EROFS : EACCES));
    // For report.pdf this gives .report.pdf.XXXXXX, and mkostemp replaces the Xs with a unique
    // suffix.
    const std::string name = "." + file.filename().string() + ".XXXXXX";
    std::string temp = file.has_parent_path() ? (file.parent_path() / name).string() : name;
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        fail(reasonOf(errno));
    ::close(fd);
    temp_ = temp;
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(QString::fromStdString(temp_));
    // The copied settings make the pages come out as they would on the user's printer.
    printer_.setResolution(like.resolution());
    printer_.setPageLayout(like.pageLayout());
    printer_.setFullPage(like.fullPage());
    printer_.setColorMode(like.colorMode());
    printer_.setDocName(like.docName());
    printer_.setCreator(like.creator());
    printer_.setPdfVersion(like.pdfVersion());
}

PdfFileSave::~PdfFileSave()
{
    if (!temp_.empty())
        ::unlink(temp_.c_str());
}

void PdfFileSave::fail(const std::string& why)
{
    // temp_ is cleared so that the destructor does not unlink the same name a second time.
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    throw PrintError(named_ + " could not be saved: " + why + ".");
}

void PdfFileSave::commit()
{
    // A cut PDF is refused before anything touches the named file, which stays as it was.
    if (!EndsWithPdfTrailer(temp_))
        fail(whyCut(temp_));
    // The replaced file keeps its permissions; a new one gets the usual ones.
    struct stat st {};
    // Only the permission bits of an existing regular file are kept; a missing file, or one that
    // is not regular, gets the umask's mode.
    const mode_t mode = ::stat(file_.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : newFileMode();
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        fail(reasonOf(errno));
    const bool kept = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // errno is saved before close can change it.
    const int why = errno;
    ::close(fd);
    if (!kept)
        fail(reasonOf(why));
    // rename replaces the target in one step; if it fails, the old file is untouched.
    if (::rename(temp_.c_str(), file_.c_str()) != 0)
        fail(reasonOf(errno));
    temp_.clear();
    // Make the rename itself durable; a folder that cannot be synced does not undo the save.
    const fs::path folder = fs::path(file_).parent_path();
    // A bare file name has no parent, so the current folder is synced.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace analysis
