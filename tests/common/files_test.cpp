/*
 * Exercises the file helpers: file-name checks and path splitting, text writes that replace or
 * append, atomic saves that keep the old file, its mode and any links when they fail, and a byte
 * checksum with existence checks. Tests that touch files each use a fresh temporary folder, so
 * counting its entries shows whether a failed write left a stray file behind.
 */
#include "common/files.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace common;

TEST(FileHelpers, NamesAndPaths)
{
    // The empty name counts as valid; only the characters listed below make a name bad.
    for (const char* good : {"setup 1.jvx", "", "a.b.c", "Caf\u00e9"})
        EXPECT_TRUE(IsValidFileName(good)) << good;
    for (const char* bad : {"a:b", "a\\b", "a/b", "a*", "a?", "say \"hi\"", "<a", "a>", "a|b", "C:\\x.jvx"})
        EXPECT_FALSE(IsValidFileName(bad)) << bad;
    // The length is given explicitly so the embedded NUL reaches the check instead of ending the
    // string.
    EXPECT_FALSE(IsValidFileName(std::string_view("a\0b", 3)));

    EXPECT_EQ(GetFileNameFromPath("C:\\data\\file.set"), "file.set");
    EXPECT_EQ(GetFileNameFromPath("/home/u/setups/live.jvx"), "live.jvx");
    EXPECT_EQ(GetFileNameFromPath("file.set"), "file.set");
}

TEST(FileHelpers, WriteTextFileReplacesOrAppends)
{
    testsupport::TempDir dir;
    const std::string path = (dir / "log.txt").string();
    testsupport::writeFile(path, "old content that is longer than the new one");
    ASSERT_TRUE(WriteTextFile(path, "line 1\r\nline 2", wtfReplace));
    // The written text gains a trailing CRLF, and the longer old content is gone, so replace
    // truncates the file.
    EXPECT_EQ(testsupport::readFile(path), "line 1\r\nline 2\r\n");
    ASSERT_TRUE(WriteTextFile(path, "Caf\u00e9 \u20ac", wtfAppend));
    // Appended text is stored one byte per character, as the expected bytes show for é and €, not
    // as UTF-8.
    EXPECT_EQ(testsupport::readFile(path), "line 1\r\nline 2\r\nCaf\xe9 \x80\r\n");
    const std::string fresh = (dir / "new.txt").string();
    // Appending to a file that does not exist creates it.
    ASSERT_TRUE(WriteTextFile(fresh, "x", wtfAppend));
    EXPECT_EQ(testsupport::readFile(fresh), "x\r\n");

    EXPECT_FALSE(WriteTextFile((dir / "missing" / "x.txt").string(), "x", wtfReplace));
    // A directory path fails like a missing parent folder does.
    EXPECT_FALSE(WriteTextFile(dir.path().string(), "x", wtfReplace));
}

TEST(FileHelpers, AtomicWriteLeavesTheOldFileWhenItFails)
{
    testsupport::TempDir dir;
    const auto target = dir / "brimvalex.set";
    testsupport::writeFile(target, "previous");
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(writeFileAtomically(target, "next"));
    EXPECT_EQ(testsupport::readFile(target), "next");
    struct stat st {};
    ::stat(target.c_str(), &st);
    // The atomic replacement keeps the target's permission bits (0640), not those of a newly made
    // file.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    {
        // A six-byte size limit makes both kinds of write fail part-way, while the limit object is
        // in scope.
        testsupport::FileSizeLimit limit(6);
        EXPECT_FALSE(writeFileAtomically(target, "a write that fails half-way"));
        EXPECT_FALSE(WriteTextFile(target.string(), "more", wtfAppend));
    }
    // Runs only where permission bits are enforced for this process.
    if (testsupport::permissionsHold("a write into a read-only folder")) {
        ::chmod(dir.path().c_str(), 0555);
        EXPECT_FALSE(writeFileAtomically(target, "lost"));
        ::chmod(dir.path().c_str(), 0755);
    }
    EXPECT_EQ(testsupport::readFile(target), "next");
    // The single entry shows that no temporary file survives any of the failed saves.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileHelpers, ChecksumAndExistence)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "empty.fwr", "");
    testsupport::writeFile(dir / "three.fwr", std::string("\x01\x02\xff", 3));
    struct Case {
        std::string path;
        int32_t start;
        bool ok;
        int32_t sum;
    } cases[] = {
        {(dir / "empty.fwr").string(), 0, true, 0},
        {(dir / "three.fwr").string(), 0, true, 258},
        {(dir / "three.fwr").string(), -1, true, 257},
        {(dir / "missing.fwr").string(), 7, false, 7},
        {dir.path().string(), 7, false, 7},
    };
    for (const auto& c : cases) {
        int32_t sum = c.start;
        EXPECT_EQ(GetFileChecksum(c.path, sum), c.ok) << c.path;
        EXPECT_EQ(sum, c.sum) << c.path;
    }
    EXPECT_TRUE(FileExists((dir / "empty.fwr").string()));
    EXPECT_FALSE(FileExists((dir / "missing.fwr").string()));
    EXPECT_FALSE(FileExists(dir.path().string()));
}

// A save goes where a plain write would: through a link to its target, the link kept, and never
// over a file the user may not write (no write bit at all stops root too). A refusal names the
// path and the reason on standard error and leaves errno at the reason.
TEST(FileHelpers, AtomicWriteFollowsLinksAndRespectsReadOnlyFiles)
{
    testsupport::TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directory(dir / "real");
    testsupport::writeFile(dir / "real" / "a.set", "old a");
    testsupport::writeFile(dir / "real" / "ro.hrf", "old ro");
    ::chmod((dir / "real" / "ro.hrf").c_str(), 0444);
    fs::create_symlink(dir / "real" / "a.set", dir / "abs.set");
    fs::create_symlink("real/a.set", dir / "rel.set");
    fs::create_symlink("rel.set", dir / "chain.set");
    // A dangling link is followed too, so its missing target is created as a regular file.
    fs::create_symlink("real/new.set", dir / "dangling.set");
    fs::create_symlink("real/ro.hrf", dir / "ro-link.hrf");
    struct Case {
        const char* written;   // the path given to the writer
        const char* lands;     // the regular file that then holds the bytes
        bool ok;
    } cases[] = {
        {"abs.set", "real/a.set", true},
        {"rel.set", "real/a.set", true},
        {"chain.set", "real/a.set", true},
        {"dangling.set", "real/new.set", true},
        {"real/ro.hrf", "real/ro.hrf", false},
        {"ro-link.hrf", "real/ro.hrf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const fs::path target = dir / c.written;
        const bool wasLink = fs::is_symlink(target);
        const std::string bytes = std::string("new through ") + c.written;
        const std::string before = testsupport::readFile(dir / c.lands);
        testing::internal::CaptureStderr();
        // Cleared so that an errno left over from earlier calls cannot pass the EACCES check.
        errno = 0;
        EXPECT_EQ(writeFileAtomically(target, bytes), c.ok);
        const int why = errno;
        const std::string errors = testing::internal::GetCapturedStderr();
        // Holds in both outcomes, so neither a save nor a refusal swaps the link for a regular
        // file.
        EXPECT_EQ(fs::is_symlink(target), wasLink);
        if (c.ok) {
            EXPECT_EQ(testsupport::readFile(dir / c.lands), bytes);
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(why, EACCES);
            EXPECT_EQ(testsupport::readFile(dir / c.lands), before);
            // The message names the path as given, the link and not its target.
            EXPECT_EQ(errors, "brimvalex: " + target.string() + " could not be saved: Permission denied\n");
        }
    }
    // The refused file keeps its 0444 mode, and only a.set, ro.hrf and new.set remain in real.
    struct stat st {};
    ::stat((dir / "real" / "ro.hrf").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    // Nothing left half-way beside the files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), {}), 3);
}
