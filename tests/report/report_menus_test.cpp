// Save and Append Report To File through the main window's menu: the file dialog and the spacing
// question answered by the test, the file written, and the messages of a failed build or write.
#include "report/report_fixture.h"

#include "analysis/report/report_menus.h"
#include "common/app_paths.h"
#include "common/files.h"
#include "settings/dsp_limits.h"
#include "settings/file_dialog_controller.h"
#include "settings/indiv_settings.h"
#include "support/test_support.h"

#include <QAction>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace reporttest {
namespace {

namespace fs = std::filesystem;

// The file dialog is replaced: each request is recorded in asked, and the dialog returns chosen.
// An empty chosen means Cancel.
class ReportMenusTest : public ReportFixture {
protected:
    std::unique_ptr<analysis::ReportMenus> menus;
    analysis::ReportFileChooser previousChooser;
    std::vector<analysis::ReportFileRequest> asked;
    std::optional<QString> chosen;
    fs::path dir;

    void SetUp() override
    {
        ReportFixture::SetUp();
        dir = fs::temp_directory_path() / ("report_menus_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The lambda captures this, so the previous chooser must be put back in TearDown before
        // the fixture goes away.
        previousChooser = analysis::setReportFileChooser([this](QWidget*, const analysis::ReportFileRequest& r) {
            asked.push_back(r);
            return chosen;
        });
        // Starts with the link not connected.
        startWithWindows(false);
        settings::Model().WorkingFolder = dir.string();
        // One lowpass stage; the others are off, so that no section needs a window still missing.
        settings::ConfigModel& m = settings::Model();
        m.NumFilters = 1;
        m.StageType[1] = settings::ftLowpass;
        m.StageActive[1] = 1;
        m.BbActive[1] = 0;
        m.EqActive[1] = 0;
        // The window must show the stage setup above before ReportMenus is built and before any
        // report is read from it.
        showModel();
        menus = std::make_unique<analysis::ReportMenus>(*window);
        // Boxes shown while starting up are dropped, so each test counts only its own.
        shown.clear();
    }
    void TearDown() override
    {
        // The menus refer to the window, so they go before the base fixture tears the window down.
        menus.reset();
        analysis::setReportFileChooser(previousChooser);
        fs::remove_all(dir);
        ReportFixture::TearDown();
    }
    void trigger(const char* entry)
    {
        // Looks the entry up by object name. A disabled entry fails here instead of silently doing
        // nothing.
        auto* action = window->findChild<QAction*>(entry);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    static std::string read(const fs::path& p)
    {
        std::string bytes;
        // The result is not checked: a file that does not exist reads as an empty string.
        common::readWholeFile(p, bytes);
        return bytes;
    }
};

TEST_F(ReportMenusTest, CancelWritesNothing)
{
    trigger("mnuFileReport");
    trigger("mnuAppendFileReport");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "Print Report To File");
    EXPECT_FALSE(asked[0].append);
    // The first dialog starts in the working folder, on a file that this cancelled run never
    // creates.
    EXPECT_EQ(asked[0].startName.toStdString(), (dir / "SETTINGS.TXT").string()) << "in the working folder";
    EXPECT_EQ(asked[1].title, "Append Report To File");
    EXPECT_TRUE(asked[1].append);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(fs::exists(asked[0].startName.toStdString()));
}

TEST_F(ReportMenusTest, AFailedBuildWritesNothing)
{
    settings::Model().NumFilters = 0;  // no stage-count button shows it: its line cannot be read
    const fs::path file = dir / "report.txt";
    chosen = QString::fromStdString(file.string());
    trigger("mnuFileReport");
    // The error is the only box shown, so the build fails before the spacing question is asked and
    // before anything is written.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error!");
    EXPECT_EQ(shown[0].style, common::vbCritical);
    EXPECT_EQ(shown[0].prompt,
              "Error generating report.  There may not be enough free memory available. Close any open applications "
              "and repeat the operation.  If this problem persists contact JVX.");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ReportMenusTest, SaveAndAppend)
{
    // The UTF-8 description must reach the file as a single byte, which the check after the first
    // write looks for.
    settings::Model().SetupDescription = "Caf\xC3\xA9";
    std::string single;
    // Building the report directly proves the setup itself builds, so a failure further on lies in
    // the menu path.
    ASSERT_TRUE(analysis::BuildCurrentSetupReport(*window, single));
    const fs::path file = dir / "report.txt";
    chosen = QString::fromStdString(file.string());
    // Yes answers single spacing, as the prompt checked below says.
    answers["File Single/Double Space"] = common::vbYes;
    trigger("mnuFileReport");
    ASSERT_EQ(shown.size(), 1u);
    // The spacing question is the only box, and its default is the second button, No, meaning
    // double spacing.
    EXPECT_EQ(shown[0].style, common::vbYesNo | common::vbExclamation | common::vbDefaultButton2);
    EXPECT_EQ(shown[0].prompt, "Do you wish for your report to be single-spaced (Yes) or double-spaced (No)?");
    const std::string once = read(file);
    EXPECT_NE(once.find("               Caf\xE9\r\n"), std::string::npos);
    EXPECT_EQ(once.find("%NP"), std::string::npos);
    // The report begins with a blank line, which the append check below relies on.
    EXPECT_EQ(once.substr(0, 2), "\r\n");

    answers["File Single/Double Space"] = common::vbNo;
    trigger("mnuAppendFileReport");
    // The second dialog starts on the last name chosen, not on the working-folder default.
    EXPECT_EQ(asked.back().startName, *chosen) << "the name chosen last";
    const std::string twice = read(file);
    ASSERT_GT(twice.size(), once.size());
    EXPECT_EQ(twice.substr(0, once.size()), once);
    // Double spacing turns the appended report's leading blank line into two CRLFs right after the
    // old content.
    EXPECT_EQ(twice.substr(once.size(), 4), "\r\n\r\n") << "double spaced";
}

TEST_F(ReportMenusTest, AnUnwritableFileGivesTheWriteMessage)
{
    const fs::path blocker = dir / "file";
    std::ofstream(blocker) << "old\r\n";
    // The path runs through a regular file as if it were a folder, so creating the report fails
    // with the system's reason.
    chosen = QString::fromStdString((blocker / "report.txt").string());
    trigger("mnuFileReport");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().title, "File Creation Error");
    EXPECT_EQ(shown.back().prompt, "Error writing to settings file, disk may be full.\nNot a directory.");
    EXPECT_EQ(read(blocker), "old\r\n");
}

// A failed write says why: the box's last line is the write's reason, under its usual text. A
// Store into a read-only memory or into a missing folder, the report into a read-only file or
// under a regular file, the backup a Recall makes beside a read-only one, and the Factory
// Defaults file at a first start on a full disk (a file size limit, which holds for root too; a
// file without any write permission is refused to root as well).
TEST_F(ReportMenusTest, AFailedWriteSaysWhy)
{
    // No write bit is set for anyone. As the comment above says, this refuses even root a file it
    // would otherwise be allowed to write.
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    for (const char* name : {"locked.hrf", "locked.txt", "Previous Filter Settings.hrf"}) {
        std::ofstream(dir / name) << "old\r\n";
        fs::permissions(dir / name, readOnly);
    }
    std::ofstream(dir / "file") << "old\r\n";
    // Gives the Recall case a stored memory, m.hrf, to read. The read-only backup file made above
    // blocks only the backup step.
    ASSERT_TRUE(settings::StoreIndivSettings(settings::Model(), config::Limits(), (dir / "m.hrf").string(),
                                             settings::istHiResGraphicEq, {1, 1, 1}));
    // Each case drives the memory dialog as a user would: the request type is set, the folder is
    // listed, and a name is entered, which carries out the Store or Recall.
    const auto memory = [&](int16_t request, const fs::path& folder, const std::string& name) {
        return [=] {
            settings::IndivMemRecall = request;
            settings::IndivMemType = settings::istHiResGraphicEq;
            settings::MemSelectController dialog(settings::Model(), config::Limits(), {1, 1, 1}, {});
            dialog.setListFolder(folder.string());
            dialog.nameEnter(name);
        };
    };
    const auto report = [&](const fs::path& file) {
        return [=, this] {
            chosen = QString::fromStdString(file.string());
            answers["File Single/Double Space"] = common::vbYes;
            trigger("mnuFileReport");
        };
    };
    // Everything built on the window is torn down first, and the program-data files are removed,
    // so the new start must write Factory Defaults again. The size limit lasts only while the
    // lambda runs, and writes past 4096 bytes fail with the system's file-too-large error.
    const auto firstStartOnAFullDisk = [this] {
        menus.reset();
        windows.reset();
        services.reset();
        window.reset();
        for (const char* name : {"brimvalex.set", "Factory Defaults.jvx"})
            fs::remove(common::programDataDir() / name);
        freshProgramState();
        const testsupport::FileSizeLimit fullDisk(4096);
        create();
        windows = std::make_unique<master::ConfigWindows>(*window);
        window->Form_Load();
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string title;
        std::string prompt;
    };
    const Case cases[] = {
        {"a Store into a read-only memory", memory(settings::imrStore, dir, "locked"), "Unable to store file.",
         "Error storing locked.hrf.  Invalid individual filter settings file.\nPermission denied."},
        {"a Store into a missing folder", memory(settings::imrStore, dir / "gone", "new"), "Unable to store file.",
         "Error storing new.hrf.  Invalid individual filter settings file.\nNo such file or directory."},
        {"a Recall beside a read-only backup", memory(settings::imrRecall, dir, "m"), "Recall without a backup",
         "No backup of the filter's present settings could be made, so this recall cannot be undone.\n"
         "Permission denied."},
        {"the report into a read-only file", report(dir / "locked.txt"), "File Creation Error",
         "Error writing to settings file, disk may be full.\nPermission denied."},
        {"the report under a regular file", report(dir / "file" / "report.txt"), "File Creation Error",
         "Error writing to settings file, disk may be full.\nNot a directory."},
        {"Factory Defaults at a first start on a full disk", firstStartOnAFullDisk, "Unable to Save File",
         "Factory Defaults.jvx could not be written.  The program's defaults are used.\nFile too large."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        // Stderr is captured so that a failed write logged as a read failure also fails the case.
        testing::internal::CaptureStderr();
        c.act();
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().title, c.title);
        EXPECT_EQ(shown.back().prompt, c.prompt);
        // None of these failures may show up in stderr as a file that could not be read.
        EXPECT_EQ(errors.find("could not be read"), std::string::npos) << errors;
    }
    // Each refused write left its read-only file as it was.
    for (const char* name : {"locked.hrf", "locked.txt", "Previous Filter Settings.hrf"})
        EXPECT_EQ(read(dir / name), "old\r\n") << name;
}

// The working folder, else the documents folder, else the program data folder: never the folder
// the program was started from.
TEST_F(ReportMenusTest, TheFirstReportFileLiesInAFolderThatExists)
{
    const fs::path home = dir / "home";
    fs::create_directories(home / ".config");
    const testsupport::EnvironmentVariable homeVar("HOME", home.string());
    const testsupport::EnvironmentVariable configVar("XDG_CONFIG_HOME", (home / ".config").string());
    // Expects XDG_DATA_HOME to be set by the test environment. The program data folder lies under
    // it.
    const fs::path data = fs::path(std::getenv("XDG_DATA_HOME")) / "brimvalex";
    struct Case {
        std::string working;
        bool documents;  // the home folder has a Documents folder
        fs::path expected;
    };
    const Case cases[] = {
        {dir.string(), true, dir / "SETTINGS.TXT"},
        {dir.string(), false, dir / "SETTINGS.TXT"},
        {"", true, home / "Documents" / "SETTINGS.TXT"},
        {"", false, data / "SETTINGS.TXT"},
        {(dir / "gone").string(), false, data / "SETTINGS.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.working + (c.documents ? ", Documents" : ", no Documents"));
        if (c.documents)
            fs::create_directories(home / "Documents");
        else
            fs::remove_all(home / "Documents");
        settings::Model().WorkingFolder = c.working;
        asked.clear();
        menus = std::make_unique<analysis::ReportMenus>(*window);  // it keeps the name of its first dialog
        trigger("mnuFileReport");
        ASSERT_EQ(asked.size(), 1u);
        // Each case checks only the start name of the first dialog, which the freshly built menus
        // work out from the folders as they stand.
        EXPECT_EQ(asked[0].startName.toStdString(), c.expected.string());
    }
}

TEST_F(ReportMenusTest, AReadOnlyFileIsRefusedBySaveAndAppend)
{
    const fs::path file = dir / "locked.txt";
    std::ofstream(file) << "old\r\n";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    chosen = QString::fromStdString(file.string());
    answers["File Single/Double Space"] = common::vbYes;
    for (const char* entry : {"mnuFileReport", "mnuAppendFileReport"}) {
        SCOPED_TRACE(entry);
        shown.clear();
        trigger(entry);
        // Two boxes appear, the spacing question and then the error, so the file is opened only
        // after the question has been answered.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].title, "File Creation Error");
        EXPECT_EQ(shown[1].prompt, "Error writing to settings file, disk may be full.\nPermission denied.");
        EXPECT_EQ(shown[1].style, common::vbCritical);
        EXPECT_EQ(read(file), "old\r\n");
    }
    // The owner gets write permission back on the file before TearDown removes the folder.
    fs::permissions(file, fs::perms::owner_all);
}

} // namespace
} // namespace reporttest
