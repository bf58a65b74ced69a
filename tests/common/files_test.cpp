#include "common/files.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace common;

TEST(FileHelpers, NamesAndPaths)
{
    for (const char* good : {"setup 1.jvx", "", "a.b.c", "Caf\u00e9"})
        EXPECT_TRUE(IsValidFileName(good)) << good;
    for (const char* bad : {"a:b", "a\\b", "a/b", "a*", "a?", "say \"hi\"", "<a", "a>", "a|b", "C:\\x.jvx"})
        EXPECT_FALSE(IsValidFileName(bad)) << bad;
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
    EXPECT_EQ(testsupport::readFile(path), "line 1\r\nline 2\r\n");
    ASSERT_TRUE(WriteTextFile(path, "Caf\u00e9 \u20ac", wtfAppend));
    EXPECT_EQ(testsupport::readFile(path), "line 1\r\nline 2\r\nCaf\xe9 \x80\r\n");
    const std::string fresh = (dir / "new.txt").string();
    ASSERT_TRUE(WriteTextFile(fresh, "x", wtfAppend));
    EXPECT_EQ(testsupport::readFile(fresh), "x\r\n");

    EXPECT_FALSE(WriteTextFile((dir / "missing" / "x.txt").string(), "x", wtfReplace));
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
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    {
        testsupport::FileSizeLimit limit(6);
        EXPECT_FALSE(writeFileAtomically(target, "a write that fails half-way"));
        EXPECT_FALSE(WriteTextFile(target.string(), "more", wtfAppend));
    }
    if (::geteuid() != 0) { // root writes into read-only folders
        ::chmod(dir.path().c_str(), 0555);
        EXPECT_FALSE(writeFileAtomically(target, "lost"));
        ::chmod(dir.path().c_str(), 0755);
    }
    EXPECT_EQ(testsupport::readFile(target), "next");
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
