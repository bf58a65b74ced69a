// The report as a text file: lines, spacing, graph notes, dropped page breaks, the code page, and
// what a failure leaves behind.
#include "analysis/report/report_file.h"
#include "common/files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The note each graph placeholder turns into in the file. It already ends in CRLF, and the
// double-spaced case shows that no second line end is added after it.
const std::string Note = "     (Graphics Display only available when printing\r\n"
                         "      report directly from the Master Control Panel.)\r\n";

class ReportFileTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time apart.
        // Removing the folder first clears anything an earlier run left behind.
        dir = fs::temp_directory_path() / ("report_file_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // Write permission goes back on before removal, because AFailureLeavesTheOldFile can stop
        // between making the folder read-only and restoring it, and a folder without write
        // permission cannot be emptied.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    static std::string read(const fs::path& p)
    {
        std::string bytes;
        // A missing or unreadable file fails the test here and returns whatever bytes were read,
        // which is an empty string when nothing was.
        EXPECT_TRUE(common::readWholeFile(p, bytes));
        return bytes;
    }
};

TEST_F(ReportFileTest, LinesSpacingNotesAndPageBreaks)
{
    // The input has a blank line and a line whose UTF-8 text and '%' must survive. It also has a
    // page break, a line ending CR CR LF, and three '%' lines.
    const std::string report = "\r\n  Caf\xC3\xA9 100%\r\n%NP\r\n  a\r\r\n%CO2\r\n%XY b\r\n%SA\r\n";
    struct Case {
        bool doubleSpaced;
        std::string file;
    };
    // In both spacings, '%NP' and '%SA' leave nothing behind, '%CO2' gives the note after one
    // blank line, '%XY b' stays as plain text, and the two-byte character becomes one byte. Double
    // spacing adds a CRLF after each text line but not after the note.
    const Case cases[] = {
        {false, "\r\n  Caf\xE9 100%\r\n  a\r\n\r\n" + Note + "%XY b\r\n"},
        {true, "\r\n\r\n  Caf\xE9 100%\r\n\r\n  a\r\n\r\n" + Note + "%XY b\r\n\r\n"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "report.txt";
        // Append is false, so each case replaces the file the case before it wrote.
        ASSERT_TRUE(analysis::WriteReportFile(report, file.string(), false, c.doubleSpaced));
        EXPECT_EQ(read(file), c.file) << c.doubleSpaced;
    }
}

TEST_F(ReportFileTest, AppendKeepsWhatTheFileHeldAndCreatesAMissingFile)
{
    const fs::path file = dir / "old.txt";
    std::ofstream(file, std::ios::binary) << "old\r\n";
    ASSERT_TRUE(analysis::WriteReportFile("new\r\n", file.string(), true, false));
    EXPECT_EQ(read(file), "old\r\nnew\r\n");
    const fs::path fresh = dir / "fresh.txt";
    // Appending to a file that does not exist creates it with just the new report.
    ASSERT_TRUE(analysis::WriteReportFile("new\r\n", fresh.string(), true, false));
    EXPECT_EQ(read(fresh), "new\r\n");
}

TEST_F(ReportFileTest, AFailureLeavesTheOldFile)
{
    const fs::path file = dir / "kept.txt";
    std::ofstream(file, std::ios::binary) << "old\r\n";
    // A graph placeholder without its digit ends the walk: nothing is written.
    EXPECT_FALSE(analysis::WriteReportFile("a\r\n%SI", file.string(), false, false));
    EXPECT_EQ(read(file), "old\r\n");
    // Skipped where permission bits do not stop writes, such as when running as root.
    if (testsupport::permissionsHold("a report into a read-only folder")) {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(analysis::WriteReportFile("new\r\n", file.string(), false, false));
        EXPECT_FALSE(analysis::WriteReportFile("new\r\n", file.string(), true, false));
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        EXPECT_EQ(read(file), "old\r\n");
    }
    // A folder that is a file (the check that also holds for root).
    for (bool append : {false, true})
        EXPECT_FALSE(analysis::WriteReportFile("new\r\n", (file / "inner.txt").string(), append, false));
    // A path under a regular file fails in both modes and leaves that regular file untouched.
    EXPECT_EQ(read(file), "old\r\n");
}

} // namespace
