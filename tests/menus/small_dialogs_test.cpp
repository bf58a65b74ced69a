// The working folder and description dialogs, and OpenWithShell.
#include "menus_fixture.h"

#include "common/files.h"
#include "common/widgets/graphic_button.h"
#include "main/description.h"
#include "main/frm_working_folder.h"
#include "main/open_with_shell.h"
#include "settings/dialogs/folder_browser.h"
#include "support/event_wait.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <vector>

namespace menustest {
namespace {

using master::Description;
using master::FrmWorkingFolder;
using master::MasterControl;

TEST_F(Menus, WorkingFolderOpensOnTheStoredFolderOrTheDataFolder)
{
    testsupport::TempDir dir;
    const std::string data = QFileInfo(QString::fromStdString(common::programDataDir().string()))
                                 .absoluteFilePath()
                                 .toStdString();
    struct Case {
        std::string stored;
        std::string shown;
    };
    const Case cases[] = {
        {"", data},
        {"/nonexistent/brimvalex-folder", data},
        {dir.path().string(), dir.path().string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        m.WorkingFolder = c.stored;
        FrmWorkingFolder d;
        EXPECT_EQ(d.windowTitle(), "Default Working Folder");
        EXPECT_EQ(d.selectedFolder().toStdString(), c.shown);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        EXPECT_EQ(m.WorkingFolder, c.shown);  // a full path, also for the data folder
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
}

// The tree selects its folder at once, but loads the folders on the way to it in the background
// and sorts what each brought a moment after it says the folder is loaded. Opened on a folder
// four levels down, with forty folders at each level that sort before the way on, the selected
// folder stands within the view once the levels are loaded and sorted, and stays there. Forty
// more that arrive beside it while the tree is open are loaded and sorted the same way: the
// selection, pushed forty rows down, is brought back into view. In the working folder dialog and
// in the file dialogs' folder tree.
TEST_F(Menus, FolderTreesShowTheSelectedFolder)
{
    MasterControl& w = startOffline();
    for (const bool browser : {false, true}) {
        SCOPED_TRACE(browser ? "file dialogs' folder tree" : "working folder dialog");
        testsupport::TempDir dir;
        std::vector<QString> levels;  // the folders on the way, the selected one last
        std::filesystem::path folder = dir.path();
        for (const char* name : {"zz1", "zz2", "zz3", "zz4"}) {
            for (int k = 10; k < 50; ++k)
                std::filesystem::create_directory(folder / ("a" + std::to_string(k)));
            folder /= name;
            std::filesystem::create_directory(folder);
            levels.push_back(QString::fromStdString(folder.string()));
        }
        const auto expectSelectedInView = [&](QTreeView* tree, int besideSelected) {
            auto* model = static_cast<QFileSystemModel*>(tree->model());
            ASSERT_EQ(model->filePath(tree->currentIndex()), levels.back());
            // Each level is the last of its rows once its folder is loaded and sorted.
            const auto loadedAndSorted = [&] {
                return std::all_of(levels.begin(), levels.end(), [&](const QString& level) {
                    const int others = level == levels.back() ? besideSelected : 40;
                    const QModelIndex index = model->index(level);
                    return index.row() == others && model->rowCount(index.parent()) == others + 1;
                });
            };
            ASSERT_TRUE(testsupport::waitUntil(loadedAndSorted));
            // The sort has just run; what it left for the next turns of the event loop runs now.
            // (A folder on the way that changes meanwhile, /tmp say, only brings another scroll.)
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            const QRect row = tree->visualRect(tree->currentIndex());
            EXPECT_TRUE(tree->viewport()->rect().contains(row))
                << "row at " << row.y() << " px, view " << tree->viewport()->height() << " px high";
        };
        const auto moreBesideSelected = [&] {
            for (int k = 10; k < 50; ++k)
                std::filesystem::create_directory(folder.parent_path() / ("b" + std::to_string(k)));
        };

        if (browser) {
            settings::dialogs::FolderBrowser b;
            b.resize(500, 300);
            b.openOn(levels.back());
            b.show();
            expectSelectedInView(b.fldrView(), 40);
            moreBesideSelected();
            expectSelectedInView(b.fldrView(), 80);
            continue;
        }
        m.WorkingFolder = folder.string();
        bool ran = false;
        onModal<FrmWorkingFolder>([&](FrmWorkingFolder& d) {
            expectSelectedInView(d.fldrView, 40);
            moreBesideSelected();
            expectSelectedInView(d.fldrView, 80);
            ran = true;
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        w.mnuWorkingFolder->trigger();
        EXPECT_TRUE(ran);
    }
}

TEST_F(Menus, CancelKeepsWorkingFolderAndDescription)
{
    MasterControl& w = startOffline();
    m.WorkingFolder = "";
    m.SetupDescription = "kept";
    onModal<FrmWorkingFolder>([](FrmWorkingFolder& d) { QTest::mouseClick(d.btnCancel, Qt::LeftButton); });
    w.mnuWorkingFolder->trigger();
    onModal<Description>([](Description& d) {
        d.txtDescription->setPlainText("changed");
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    w.mnuViewDescription->trigger();
    EXPECT_EQ(m.WorkingFolder, "");
    EXPECT_EQ(m.SetupDescription, "kept");
}

TEST_F(Menus, DescriptionIsStoredAsTypedAndSavedWithApostrophes)
{
    MasterControl& w = startOffline();
    m.SetupDescription = "old\r\nlines";
    onModal<Description>([](Description& d) {
        EXPECT_EQ(d.txtDescription->toPlainText(), "old\nlines") << "CR LF shows as a line break";
        EXPECT_EQ(d.windowTitle(), "View/Edit File Description");
        d.txtDescription->clear();
        QTest::keyClicks(d.txtDescription, "The \"big\" room");
        QTest::keyClick(d.txtDescription, Qt::Key_Return);
        QTest::keyClicks(d.txtDescription, "second line");
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    w.mnuViewDescription->trigger();
    EXPECT_EQ(m.SetupDescription, "The \"big\" room\r\nsecond line");

    testsupport::TempDir dir;
    const std::string file = (dir / "d.jvx").string();
    ASSERT_TRUE(settings::SaveSetupFile(file, 0));
    std::string bytes;
    ASSERT_TRUE(common::readWholeFile(file, bytes));
    // Line 2 of the file is the description, its break a CR LF inside the quotes.
    const std::size_t second = bytes.find("\r\n") + 2;
    const std::string line2 = "\"The 'big' room\r\nsecond line\"\r\n";
    EXPECT_EQ(bytes.substr(second, line2.size()), line2);
    m.SetupDescription.clear();
    ASSERT_TRUE(settings::LoadSetupFile(file, 0));
    EXPECT_EQ(m.SetupDescription, "The 'big' room\r\nsecond line");
}

// Tab in the box moves the focus on to OK, which Return then presses; no tab reaches the text.
// Shift+Tab from OK comes back to the box.
TEST_F(Menus, TabLeavesTheDescriptionForOk)
{
    MasterControl& w = startOffline();
    m.SetupDescription = "";
    bool ran = false;
    onModal<Description>([&](Description& d) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::mouseClick(d.txtDescription->viewport(), Qt::LeftButton);
        ASSERT_TRUE(d.txtDescription->hasFocus());
        QTest::keyClicks(d.txtDescription, "Bench");
        QTest::keyClick(d.txtDescription, Qt::Key_Tab);
        EXPECT_TRUE(d.btnOK->hasFocus());
        QTest::keyClick(d.btnOK, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(d.txtDescription->hasFocus());
        QTest::keyClicks(d.txtDescription, " A");
        QTest::keyClick(d.txtDescription, Qt::Key_Tab);
        ASSERT_TRUE(d.btnOK->hasFocus());
        EXPECT_EQ(d.txtDescription->toPlainText(), "Bench A");
        ran = true;
        QTest::keyClick(d.btnOK, Qt::Key_Return);
    });
    w.mnuViewDescription->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(m.SetupDescription, "Bench A");
}

TEST_F(Menus, TextTheFilesCannotHoldIsRefusedAndTheOldValueStays)
{
    MasterControl& w = startOffline();
    testsupport::TempDir dir;
    m.SetupDescription = "old";
    // A double quote would come back from the settings file as an apostrophe.
    const struct Case {
        const char* folder;
        const char* prompt;
    } cases[] = {
        {"\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0",  // "Proba"
         "The folder name contains the character \"\xD0\x9F\", which the program's files cannot hold.  Please "
         "remove or replace it."},
        {"the \"big\" room",
         "The folder name contains the character \"\"\", which the program's files cannot hold.  Please remove or "
         "replace it."},
    };
    bool stayedOpen = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::filesystem::path folder = dir / c.folder;
        std::filesystem::create_directories(folder);
        m.WorkingFolder = dir.path().string();
        shown.clear();
        stayedOpen = false;
        onModal<FrmWorkingFolder>([&](FrmWorkingFolder& d) {
            auto* folders = static_cast<QFileSystemModel*>(d.fldrView->model());
            d.fldrView->setCurrentIndex(folders->index(QString::fromStdString(folder.string())));
            EXPECT_EQ(d.selectedFolder().toStdString(), folder.string());
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
            stayedOpen = d.isVisible();
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        w.mnuWorkingFolder->trigger();
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Unsupported Character");
        EXPECT_EQ(shown[0].prompt, c.prompt);
        EXPECT_EQ(shown[0].style, common::vbExclamation);
        EXPECT_EQ(m.WorkingFolder, dir.path().string()) << "the value held before the dialog";
    }

    shown.clear();
    stayedOpen = false;
    onModal<Description>([&](Description& d) {
        d.txtDescription->setPlainText(QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC ok, \xE2\x84\x96 not"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        stayedOpen = d.isVisible();
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    w.mnuViewDescription->trigger();
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "The description contains the character \"\xE2\x84\x96\", which the program's files "
                               "cannot hold.  Please remove or replace it.");
    EXPECT_EQ(m.SetupDescription, "old");
}

TEST_F(Menus, OpenWithShellHandsOnlyWebAddressesToTheBrowser)
{
    std::vector<QUrl> opened;
    bool answer = true;
    const master::UrlOpener previous = master::setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return answer;
    });
    struct Case {
        const char* document;
        bool browserAnswers;
        bool result;
        bool handedOn;
    };
    const Case cases[] = {
        {"", true, true, false},
        {"https://www.kelvarin.example/", true, true, true},
        {"http://www.kelvarin.example/a?b=1", true, true, true},
        {"https://www.kelvarin.example/", false, false, true},
        {"file:///bin/sh", true, false, false},
        {"/usr/bin/xterm", true, false, false},
        {"https://", true, false, false},
        {"javascript:alert(1)", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        opened.clear();
        answer = c.browserAnswers;
        EXPECT_EQ(master::OpenWithShell(c.document), c.result);
        ASSERT_EQ(opened.size(), c.handedOn ? 1u : 0u);
        if (c.handedOn) {
            EXPECT_EQ(opened[0].toString().toStdString(), c.document);
        }
    }
    master::setUrlOpener(previous);
}

TEST_F(Menus, SmallDialogScreenshots)
{
    m.SetupDescription = "Conference room, two microphones.\nHum at 60 Hz removed.";
    Description description;
    description.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&description));
    saveScreenshot(&description, "Description");
    FrmWorkingFolder folder;
    folder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&folder));
    saveScreenshot(&folder, "FrmWorkingFolder");
}

} // namespace
} // namespace menustest
