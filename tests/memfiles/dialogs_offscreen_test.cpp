// The file dialogs on the offscreen platform: they list the right files and act on the events
// of their controls.
#include "memfiles_fixture.h"

#include "common/object_registry.h"
#include "settings/dialogs/mem_select.h"
#include "settings/dialogs/setup_dialogs.h"
#include "settings/setup_file.h"
#include "support/test_support.h"
#include "support/wheel.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QScrollBar>
#include <QTreeView>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

using namespace settings;
using namespace settings::dialogs;
using namespace memtest;
namespace fs = std::filesystem;

namespace offscreen {

// Counts the registry entries whose value equals name. Tests compare the count before, during and
// after a dialog's life to see that constructing it adds one entry and destroying it removes that
// entry.
int registered(const std::string& name)
{
    int n = 0;
    for (const auto& [id, entry] : common::objectRegistry().ObjectList)
        n += entry == name ? 1 : 0;
    return n;
}

// Lets the file system models fill; false when cond is still not met after a few seconds.
template <class Cond> bool waitFor(Cond cond)
{
    // The timer starts before the first check, so a condition that already holds returns true at
    // once without processing any events.
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        // The timeout is checked only after cond failed, so the last check comes just before false
        // is returned. Each round processes events for up to 20 ms and then waits 5 ms more.
        if (t.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

// Reads the rows under the list view's root index from listModel(). A set drops the order and any
// duplicates, so callers can compare against unordered expectations.
std::set<QString> listed(FolderBrowser* b)
{
    std::set<QString> names;
    QListView* list = b->fileVw();
    const QModelIndex root = list->rootIndex();
    for (int r = 0; r < b->listModel()->rowCount(root); ++r)
        names.insert(b->listModel()->index(r, 0, root).data().toString());
    return names;
}

// Returns the first row whose display text matches name exactly, case included, or an invalid
// index when no row matches. Callers either test isValid() or pass the result to visualRect().
QModelIndex itemNamed(FolderBrowser* b, const QString& name)
{
    const QModelIndex root = b->fileVw()->rootIndex();
    for (int r = 0; r < b->listModel()->rowCount(root); ++r) {
        const QModelIndex i = b->listModel()->index(r, 0, root);
        if (i.data().toString() == name)
            return i;
    }
    return {};
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::writeFile(dir / "one.hrf", "");
        testsupport::writeFile(dir / "TWO.HRF", "");
        testsupport::writeFile(dir / "other.txt", "");
        fs::create_directory(dir / "sub");
        // Dialogs built later read WorkingFolder as their start folder, so it must be set before
        // any test constructs one.
        model->WorkingFolder = dir.path().string();
    }

    testsupport::TempDir dir;
    // Members initialise in declaration order: the folder exists before the model, and box records
    // every message shown, or answers one set by answer(), for the whole test.
    const config::DspLimits lim = limits();
    std::unique_ptr<ConfigModel> model = defaultModel();
    MessageRecorder box;
};

} // namespace offscreen

using offscreen::Dialogs;

TEST_F(Dialogs, MemSelectListsTheKindsFilesAndOpensOneByDoubleClick)
{
    // The slot is filled with seed 2 and stored, then refilled with seed 9. A later recall that
    // restores the stored text therefore shows up as a change.
    fillSlot(*model, {3, 1, 1}, 2);
    ASSERT_TRUE(StoreIndivSettings(*model, lim, (dir / "one.hrf").string(), istHiResGraphicEq, {3, 1, 1}));
    const std::string stored = testsupport::readFile(dir / "one.hrf");
    fillSlot(*model, {3, 1, 1}, 9);

    // The dialog takes its mode and memory kind from these globals, so they must be set before it
    // is constructed.
    IndivMemRecall = imrRecall;
    IndivMemType = istHiResGraphicEq;
    MemSelect dlg(nullptr, {3, 1, 1}, *model, lim);
    EXPECT_EQ(dlg.windowTitle(), "Recall Hi-Res Graphic Equalizer");
    // The name box starts with only the extension, and OK stays off until a real name is present.
    EXPECT_EQ(dlg.txtFileName()->text(), ".hrf");
    EXPECT_FALSE(dlg.btnOK()->isEnabled());
    dlg.show();
    FolderBrowser* b = dlg.browser();
    EXPECT_EQ(b->listFolder().toStdString(), dir.path().string());
    // The file system model fills asynchronously, so the test waits for all three entries before
    // reading the list.
    ASSERT_TRUE(offscreen::waitFor([&] { return offscreen::listed(b).size() == 3; }));
    EXPECT_EQ(offscreen::listed(b), (std::set<QString>{"one.hrf", "TWO.HRF", "sub"}));

    const QModelIndex one = offscreen::itemNamed(b, "one.hrf");
    const QRect rect = b->fileVw()->visualRect(one);
    // A single click copies the item's name into the name box and enables OK. A double click on
    // the same point then accepts.
    QTest::mouseClick(b->fileVw()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(dlg.txtFileName()->text(), "one.hrf");
    EXPECT_TRUE(dlg.btnOK()->isEnabled());
    QTest::mouseDClick(b->fileVw()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(IndivMemCancelled, 0);
    // The recall replaced the slot's seed-9 content with the stored text and wrote the previous
    // content to the backup file beside the memories.
    EXPECT_EQ(storedText(*model, istHiResGraphicEq, 3), stored);
    EXPECT_TRUE(fs::is_regular_file(dir / "Previous Filter Settings.hrf"));
}

TEST_F(Dialogs, MemSelectTypingAndFolders)
{
    IndivMemRecall = imrStore;
    IndivMemType = istHiResGraphicEq;
    MemSelect dlg(nullptr, {1, 1, 1}, *model, lim);
    dlg.show();
    QLineEdit* name = dlg.txtFileName();
    name->setFocus();
    name->clear();
    // A name with a colon disables OK. Deleting that character with Backspace enables it again, so
    // the check runs on every edit.
    QTest::keyClicks(name, "fresh");
    EXPECT_TRUE(dlg.btnOK()->isEnabled());
    QTest::keyClicks(name, ":");
    EXPECT_FALSE(dlg.btnOK()->isEnabled());
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_TRUE(dlg.btnOK()->isEnabled());

    // A folder picked in the tree empties the name box.
    FolderBrowser* b = dlg.browser();
    QTreeView* tree = b->fldrView();
    auto* treeModel = static_cast<QFileSystemModel*>(tree->model());
    // Changing the tree's current index alone is enough to move the list to that folder and to
    // empty the name box.
    tree->setCurrentIndex(treeModel->index(QString::fromStdString((dir / "sub").string())));
    EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(dlg.btnOK()->isEnabled());
    EXPECT_EQ(b->listFolder().toStdString(), (dir / "sub").string());

    // Enter stores the name with the extension into the folder shown.
    name->setFocus();
    // "fresh." with its trailing dot is completed with the memory kind's extension and stored into
    // the folder now shown, giving sub/fresh.hrf.
    QTest::keyClicks(name, "fresh.");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(fs::is_regular_file(dir / "sub" / "fresh.hrf"));
    EXPECT_EQ(IndivMemCancelled, 0);
}

TEST_F(Dialogs, MemSelectClosedByItsTitleBarOrEscapeIsCancelled)
{
    IndivMemRecall = imrRecall;
    IndivMemType = istAsifCustomCurve;
    // The registry may already hold MemSelect entries from elsewhere, so the counts are measured
    // against this baseline.
    const int before = offscreen::registered("MemSelect");
    {
        MemSelect dlg(nullptr, {1, 1, 1}, *model, lim);
        EXPECT_EQ(offscreen::registered("MemSelect"), before + 1);
        dlg.show();
        EXPECT_EQ(IndivMemCancelled, 0);
        // Closing by the title bar, simulated by close(), marks the request as cancelled with -1.
        // Before that the flag reads 0.
        dlg.close();
        EXPECT_EQ(IndivMemCancelled, -1);
    }
    {
        MemSelect dlg(nullptr, {1, 1, 1}, *model, lim);
        dlg.show();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(IndivMemCancelled, -1);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    // Both dialogs have left their scopes here, so both entries are gone from the registry.
    EXPECT_EQ(offscreen::registered("MemSelect"), before);
}

TEST_F(Dialogs, RecSetListsSetupsAndOpensOneByDoubleClick)
{
    auto saved = defaultModel();
    saved->SetupDescription = "from the file";
    saved->NotchFreq[4] = 777;
    ASSERT_TRUE(SaveSetupFile(*saved, (dir / "stage.jvx").string(), 0));
    // A hand-written header with quoted fields and CR LF line ends, under an upper-case extension,
    // must still be listed.
    testsupport::writeFile(dir / "OLD.JVX", "\"LORN\"\r\n\"old\"\r\n0\r\n");
    // The current setup path and the dialog host are shared state, so they are reset so that no
    // earlier test leaks into this one.
    CurrentSetupPath().clear();
    setupDialogHost() = {};

    QWidget mainWindow;
    mainWindow.setWindowTitle("Brimvale Master Control Panel");
    RecSet dlg(&mainWindow, *model, lim);
    // Exactly one RecSet is registered while this dialog lives.
    EXPECT_EQ(offscreen::registered("RecSet"), 1);
    EXPECT_EQ(dlg.windowTitle(), "Open Setup File");
    EXPECT_TRUE(dlg.txtDescription()->isReadOnly());
    dlg.show();
    FolderBrowser* b = dlg.browser();
    ASSERT_TRUE(offscreen::waitFor([&] { return offscreen::listed(b).size() == 3; }));
    EXPECT_EQ(offscreen::listed(b), (std::set<QString>{"stage.jvx", "OLD.JVX", "sub"}));

    const QRect rect = b->fileVw()->visualRect(offscreen::itemNamed(b, "stage.jvx"));
    QTest::mouseClick(b->fileVw()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(dlg.txtFileName()->text(), "stage.jvx");
    // A single click reads the file's header description into the read-only box without loading
    // the setup.
    EXPECT_EQ(dlg.txtDescription()->toPlainText(), "from the file");
    QTest::mouseDClick(b->fileVw()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The double click loaded the setup into the model and appended " - " plus the file name to
    // the parent window's title.
    EXPECT_EQ(model->NotchFreq[4], 777);
    EXPECT_EQ(mainWindow.windowTitle(), "Brimvale Master Control Panel - stage.jvx");
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(Dialogs, StoSetStartsWithTheExtensionAndEnterOnlyJudgesTheName)
{
    CurrentSetupPath().clear();
    setupDialogHost() = {};
    model->SetupDescription = "mine";
    StoSet dlg(nullptr, *model, lim);
    EXPECT_EQ(offscreen::registered("StoSet"), 1);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Save Setup File");
    EXPECT_EQ(dlg.txtFileName()->text(), ".jvx");
    EXPECT_FALSE(dlg.btnOK()->isEnabled());
    EXPECT_EQ(dlg.txtDescription()->toPlainText(), "mine");

    QLineEdit* name = dlg.txtFileName();
    name->setFocus();
    // With the cursor at the start, the typed text lands before ".jvx", so the box reads
    // "kept.jvx".
    name->setCursorPosition(0);
    QTest::keyClicks(name, "kept");
    EXPECT_TRUE(dlg.btnOK()->isEnabled());
    // Enter in the name box saves nothing here: the dialog stays open and no file is written. Only
    // the OK click below saves.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(fs::exists(dir / "kept.jvx"));

    dlg.txtDescription()->setPlainText("edited");
    dlg.chkProtect()->setChecked(true);
    QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    std::string id, description;
    int16_t protect = 0;
    // The header read back carries the edited description, and protect is 1 because the checkbox
    // was ticked.
    ASSERT_TRUE(ReadSetupFileHeader((dir / "kept.jvx").string(), id, description, protect));
    EXPECT_EQ(description, "edited");
    EXPECT_EQ(protect, 1);
}

// Enter completes the name and recalls; the dialog is disabled meanwhile, which takes the focus from
// the name box. After a failure the message and the box name the completed file, and OK stays off.
TEST_F(Dialogs, MemSelectKeepsTheCompletedNameAfterAFailedEnter)
{
    IndivMemRecall = imrRecall;
    IndivMemType = istHiResGraphicEq;
    MemSelect dlg(nullptr, {1, 1, 1}, *model, lim);
    dlg.show();
    dlg.activateWindow();
    QLineEdit* name = dlg.txtFileName();
    name->setFocus();
    // Focus arrives asynchronously on the offscreen platform, so the test waits before typing.
    ASSERT_TRUE(offscreen::waitFor([&] { return name->hasFocus(); }));

    name->clear();
    QTest::keyClicks(name, "absent");
    QTest::keyClick(name, Qt::Key_Return);

    // Exactly one message is shown. Its prompt and the name box both carry the completed name
    // "absent.hrf" rather than the typed "absent".
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].prompt,
              "Error recalling absent.hrf.  Invalid individual filter settings file.\nNo such file or directory.");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(name->text(), "absent.hrf");
    EXPECT_FALSE(dlg.btnOK()->isEnabled());
}

// Tab and Shift+Tab move the focus through every control; a list taking the focus selects no file,
// so the name and the description being typed stay. A click on a file still takes both.
TEST_F(Dialogs, StoSetKeepsWhatIsTypedWhileTheFocusMovesAndTakesAClickedFile)
{
    auto factory = defaultModel();
    factory->SetupDescription = "factory";
    ASSERT_TRUE(SaveSetupFile(*factory, (dir / "Factory Defaults.jvx").string(), 1));
    auto other = defaultModel();
    // This description holds a CR LF so that the click at the end can show how line breaks are
    // converted.
    other->SetupDescription = "Other\r\nbench";
    ASSERT_TRUE(SaveSetupFile(*other, (dir / "other.jvx").string(), 0));
    CurrentSetupPath().clear();
    setupDialogHost() = {};
    model->SetupDescription = "";

    StoSet dlg(nullptr, *model, lim);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    FolderBrowser* b = dlg.browser();
    ASSERT_TRUE(offscreen::waitFor([&] { return offscreen::listed(b).count("other.jvx") == 1; }));

    QLineEdit* name = dlg.txtFileName();
    name->setFocus();
    ASSERT_TRUE(offscreen::waitFor([&] { return name->hasFocus(); }));
    name->clear();
    QTest::keyClicks(name, "bench");
    QPlainTextEdit* description = dlg.txtDescription();
    description->setFocus();
    QTest::keyClicks(description, "Bench A");
    // Return in the plain text edit inserts a line break, which toPlainText() reports as "\n".
    QTest::keyClick(description, Qt::Key_Return);
    QTest::keyClicks(description, "Mic 2");

    // Every control once each way, from the name box: Shift+Tab first, as the user did.
    name->setFocus();
    ASSERT_TRUE(offscreen::waitFor([&] { return name->hasFocus(); }));
    std::set<QWidget*> visited;
    // Twelve presses each way are intended to pass through every control. After each press the
    // focus widget is recorded and both typed texts are checked unchanged, with i in the failure
    // message.
    for (Qt::Key key : {Qt::Key_Backtab, Qt::Key_Tab}) {
        for (int i = 0; i < 12; ++i) {
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr);
            QTest::keyClick(at, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QApplication::processEvents();
            visited.insert(QApplication::focusWidget());
            EXPECT_EQ(name->text(), "bench") << i;
            EXPECT_EQ(description->toPlainText(), "Bench A\nMic 2") << i;
        }
    }
    // The list and the tree must each have held the focus at least once, or the check above proves
    // nothing about them.
    EXPECT_TRUE(visited.count(b->fileVw())) << "the list had the focus";
    EXPECT_TRUE(visited.count(b->fldrView())) << "the tree had the focus";
    EXPECT_TRUE(box.shown.empty());

    QTest::mouseClick(dlg.btnOK(), Qt::LeftButton);
    EXPECT_TRUE(box.shown.empty()) << (box.shown.empty() ? "" : box.shown[0].title);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    std::string id, saved;
    int16_t protect = 0;
    ASSERT_TRUE(ReadSetupFileHeader((dir / "bench.jvx").string(), id, saved, protect));
    // The line break typed in the box is saved to the file as CR LF.
    EXPECT_EQ(saved, "Bench A\r\nMic 2");

    // A click on a file takes its name and its description, whose CR LF shows as a break.
    StoSet again(nullptr, *model, lim);
    again.show();
    FolderBrowser* b2 = again.browser();
    ASSERT_TRUE(offscreen::waitFor([&] { return offscreen::itemNamed(b2, "other.jvx").isValid(); }));
    const QRect rect = b2->fileVw()->visualRect(offscreen::itemNamed(b2, "other.jvx"));
    QTest::mouseClick(b2->fileVw()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(again.txtFileName()->text(), "other.jvx");
    EXPECT_EQ(again.txtDescription()->toPlainText(), "Other\nbench");
    // The box shows the break as "\n" while the controller keeps the file's CR LF.
    EXPECT_EQ(again.controller().description(), "Other\r\nbench");
}

namespace offscreen {

// Keys as the user presses them where the focus is. The moves to the list go round the dialog
// by Tab or Shift+Tab through every control between.
enum class Step { tabToList, backtabToList, enter, down, up };

// One key path for the list tests: a label for SCOPED_TRACE, the steps to press, and whether the
// path should end with the first file opened.
struct KeyPath {
    const char* what;
    std::vector<Step> steps;
    bool takesFirstFile;  // an arrow key selected the list's first file before Enter
};

// Entering the list and pressing Enter, even twice, or pressing Up while already on the top item,
// chooses nothing. Only a real move of the current row by the arrow keys, here Down then Up onto
// "a", counts as choosing that file.
const KeyPath keyPaths[] = {
    {"Tab into the list, Enter", {Step::tabToList, Step::enter}, false},
    {"Shift+Tab into the list, Enter twice", {Step::backtabToList, Step::enter, Step::enter}, false},
    {"Up on the list's top item, Enter", {Step::tabToList, Step::up, Step::enter}, false},
    {"Down and Up onto the first file, Enter", {Step::tabToList, Step::down, Step::up, Step::enter}, true},
    {"Shift+Tab, Down, Up, Enter", {Step::backtabToList, Step::down, Step::up, Step::enter}, true},
};

// Presses the path's keys; kept() checks what was typed after every focus move.
void press(FileDialog& dlg, const KeyPath& path, const std::function<void()>& kept)
{
    // A failed ASSERT returns from this function only, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    QListView* list = dlg.browser()->fileVw();
    for (Step step : path.steps) {
        ASSERT_TRUE(dlg.isVisible()) << "closed before the path's end";
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        if (step == Step::tabToList || step == Step::backtabToList) {
            const bool back = step == Step::backtabToList;
            // Presses Tab or Shift+Tab up to 16 times until the list holds the focus, calling
            // kept() after each move. Reaching the limit without the list fails the assertion
            // below.
            for (int i = 0; i < 16 && QApplication::focusWidget() != list; ++i) {
                QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                                back ? Qt::ShiftModifier : Qt::NoModifier);
                kept();
            }
            ASSERT_EQ(QApplication::focusWidget(), list);
            continue;
        }
        // Enter, Down and Up each go as one key to whichever widget holds the focus, and kept() is
        // not called after them.
        const Qt::Key key = step == Step::enter ? Qt::Key_Return : step == Step::down ? Qt::Key_Down : Qt::Key_Up;
        QTest::keyClick(QApplication::focusWidget(), key);
    }
}

// Shows the dialog, lets its list fill in sorted order and puts the focus into the name box.
void ready(FileDialog& dlg, const std::vector<QString>& rows)
{
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    FolderBrowser* b = dlg.browser();
    const QModelIndex root = b->fileVw()->rootIndex();
    // The check compares each row in order, not just the count, so the test goes on only once the
    // list is filled and sorted.
    ASSERT_TRUE(waitFor([&] {
        if (b->listModel()->rowCount(root) != static_cast<int>(rows.size()))
            return false;
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (b->listModel()->index(static_cast<int>(r), 0, root).data().toString() != rows[r])
                return false;
        return true;
    }));
    dlg.txtFileName()->setFocus();
    ASSERT_TRUE(waitFor([&] { return dlg.txtFileName()->hasFocus(); }));
    // The name box ends up holding only "typed", and the focus stays there for the key paths.
    dlg.txtFileName()->clear();
    QTest::keyClicks(dlg.txtFileName(), "typed");
}

} // namespace offscreen

// Moving the focus through Open Setup File and Enter in its list open nothing until an arrow
// key chose a file: the typed name stays and the model is not loaded.
TEST_F(Dialogs, OpenSetupFileOpensOnlyAFileChosenInTheList)
{
    const fs::path folder = dir / "setups";
    fs::create_directory(folder);
    // The two setups differ in notch 4 (111 and 222), so the test can tell which file, if any, was
    // loaded.
    for (auto [name, notch] : {std::pair{"a.jvx", 111}, {"b.jvx", 222}}) {
        auto saved = defaultModel();
        saved->NotchFreq[4] = static_cast<int16_t>(notch);
        ASSERT_TRUE(SaveSetupFile(*saved, (folder / name).string(), 0));
    }
    model->WorkingFolder = folder.string();
    const int16_t ownNotch = model->NotchFreq[4];
    // The model's own value must differ from 111, or a load of a.jvx could not be seen.
    ASSERT_NE(ownNotch, 111);
    setupDialogHost() = {};
    // Each path gets a fresh dialog with the notch and the current path restored, so results do
    // not carry over between paths.
    for (const offscreen::KeyPath& path : offscreen::keyPaths) {
        SCOPED_TRACE(path.what);
        CurrentSetupPath().clear();
        model->NotchFreq[4] = ownNotch;
        RecSet dlg(nullptr, *model, lim);
        ASSERT_NO_FATAL_FAILURE(offscreen::ready(dlg, {"a.jvx", "b.jvx"}));
        ASSERT_NO_FATAL_FAILURE(
            offscreen::press(dlg, path, [&] { EXPECT_EQ(dlg.txtFileName()->text().toStdString(), "typed"); }));
        if (path.takesFirstFile) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            // a.jvx sorts first, so a path that chooses the first file loads notch 111 and makes
            // a.jvx the current setup.
            EXPECT_EQ(model->NotchFreq[4], 111);
            EXPECT_EQ(CurrentSetupPath(), (folder / "a.jvx").string());
        } else {
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.txtFileName()->text().toStdString(), "typed");
            EXPECT_EQ(dlg.txtDescription()->toPlainText().toStdString(), "");
            EXPECT_EQ(model->NotchFreq[4], ownNotch);
            EXPECT_EQ(CurrentSetupPath(), "");
        }
        EXPECT_TRUE(box.shown.empty());
    }
}

// Save Setup File keeps the typed name and description through the same keys; a file an arrow
// key chose takes both, and Enter on it asks before replacing it.
TEST_F(Dialogs, SaveSetupFileKeepsWhatIsTypedUntilAFileIsChosen)
{
    const fs::path folder = dir / "setups";
    fs::create_directory(folder);
    for (const char* name : {"a.jvx", "b.jvx"}) {
        auto saved = defaultModel();
        saved->SetupDescription = std::string("from ") + name;
        ASSERT_TRUE(SaveSetupFile(*saved, (folder / name).string(), 0));
    }
    const std::string fileA = testsupport::readFile(folder / "a.jvx");
    model->WorkingFolder = folder.string();
    model->SetupDescription = "";
    setupDialogHost() = {};
    // Every overwrite question is answered No, so a.jvx must stay byte for byte the same whatever
    // the path.
    box.answer(common::vbNo);
    for (const offscreen::KeyPath& path : offscreen::keyPaths) {
        SCOPED_TRACE(path.what);
        box.shown.clear();
        CurrentSetupPath().clear();
        StoSet dlg(nullptr, *model, lim);
        ASSERT_NO_FATAL_FAILURE(offscreen::ready(dlg, {"a.jvx", "b.jvx"}));
        dlg.txtDescription()->setFocus();
        QTest::keyClicks(dlg.txtDescription(), "typed words");
        dlg.txtFileName()->setFocus();
        ASSERT_TRUE(offscreen::waitFor([&] { return dlg.txtFileName()->hasFocus(); }));
        ASSERT_NO_FATAL_FAILURE(offscreen::press(dlg, path, [&] {
            EXPECT_EQ(dlg.txtFileName()->text().toStdString(), "typed");
            EXPECT_EQ(dlg.txtDescription()->toPlainText().toStdString(), "typed words");
        }));
        // The dialog stays open on every path: either nothing was chosen, or the overwrite
        // question was answered No.
        EXPECT_TRUE(dlg.isVisible());
        if (path.takesFirstFile) {
            EXPECT_EQ(dlg.txtFileName()->text().toStdString(), "a.jvx");
            EXPECT_EQ(dlg.txtDescription()->toPlainText().toStdString(), "from a.jvx");
            // Choosing a file replaced both typed texts with a.jvx's name and description. Enter
            // on it then asked exactly one overwrite question.
            ASSERT_EQ(box.shown.size(), 1u);
            EXPECT_EQ(box.shown[0].prompt, "a.jvx already exists. Do you wish to overwrite?");
        } else {
            EXPECT_EQ(dlg.txtFileName()->text().toStdString(), "typed");
            EXPECT_EQ(dlg.txtDescription()->toPlainText().toStdString(), "typed words");
            EXPECT_EQ(dlg.controller().description(), "typed words");
            EXPECT_TRUE(box.shown.empty());
        }
        EXPECT_EQ(testsupport::readFile(folder / "a.jvx"), fileA);
        EXPECT_FALSE(fs::exists(folder / "typed.jvx"));
    }
}

// Select Memory, for a recall and a store: nothing is recalled, stored or backed up until an
// arrow key chose a file.
TEST_F(Dialogs, SelectMemoryActsOnlyOnAFileChosenInTheList)
{
    const fs::path folder = dir / "memories";
    fs::create_directory(folder);
    // Seeds 3 and 5 give the two memory files different contents, read back below for comparison.
    for (auto [name, seed] : {std::pair{"a.hrf", 3}, {"b.hrf", 5}}) {
        fillSlot(*model, {1, 1, 1}, seed);
        ASSERT_TRUE(StoreIndivSettings(*model, lim, (folder / name).string(), istHiResGraphicEq, {1, 1, 1}));
    }
    const std::string fileA = testsupport::readFile(folder / "a.hrf");
    const std::string fileB = testsupport::readFile(folder / "b.hrf");
    model->WorkingFolder = folder.string();
    // The same key paths run once for a recall and once for a store.
    for (int16_t request : {imrRecall, imrStore}) {
        for (const offscreen::KeyPath& path : offscreen::keyPaths) {
            SCOPED_TRACE(std::string(request == imrRecall ? "recall: " : "store: ") + path.what);
            // Each round resets the slot to seed 9, restores a.hrf and removes the backup, so
            // every path starts from the same files.
            fillSlot(*model, {1, 1, 1}, 9);
            const std::string own = storedText(*model, istHiResGraphicEq, 1);
            // A full copy of the model, compared with operator== to prove that nothing in it
            // changed.
            const auto before = *model;
            testsupport::writeFile(folder / "a.hrf", fileA);
            fs::remove(folder / "Previous Filter Settings.hrf");
            IndivMemRecall = request;
            IndivMemType = istHiResGraphicEq;
            MemSelect dlg(nullptr, {1, 1, 1}, *model, lim);
            ASSERT_NO_FATAL_FAILURE(offscreen::ready(dlg, {"a.hrf", "b.hrf"}));
            ASSERT_NO_FATAL_FAILURE(
                offscreen::press(dlg, path, [&] { EXPECT_EQ(dlg.txtFileName()->text().toStdString(), "typed"); }));
            if (!path.takesFirstFile) {
                EXPECT_TRUE(dlg.isVisible());
                EXPECT_EQ(dlg.txtFileName()->text().toStdString(), "typed");
                EXPECT_TRUE(*model == before);
                EXPECT_EQ(testsupport::readFile(folder / "a.hrf"), fileA);
                EXPECT_FALSE(fs::exists(folder / "Previous Filter Settings.hrf"));
            } else if (request == imrRecall) {
                EXPECT_EQ(dlg.result(), QDialog::Accepted);
                EXPECT_EQ(storedText(*model, istHiResGraphicEq, 1), fileA);
                EXPECT_EQ(testsupport::readFile(folder / "Previous Filter Settings.hrf"), own);
            } else {
                EXPECT_EQ(dlg.result(), QDialog::Accepted);
                EXPECT_EQ(testsupport::readFile(folder / "a.hrf"), own);
            }
            EXPECT_EQ(testsupport::readFile(folder / "b.hrf"), fileB);
            EXPECT_FALSE(fs::exists(folder / "typed.hrf"));
            EXPECT_TRUE(box.shown.empty());
        }
    }
}

namespace offscreen {

// A desktop set to open items in lists on a single click.
class SingleClickStyle : public QProxyStyle {
public:
    // Returning 1 for this hint makes item views activate an item on a single click. Every other
    // hint goes to the base style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

enum class Gesture { click, doubleClick, clickThenReturn };

} // namespace offscreen

// Under that desktop one click on a file only selects it: Select Memory (store) writes nothing,
// Open Setup File loads nothing, Save Setup File asks nothing. A double click or Return opens it.
TEST_F(Dialogs, OneClickOnlySelectsWhateverTheDesktopSays)
{
    const fs::path folder = dir / "lists";
    fs::create_directory(folder);
    fillSlot(*model, {1, 1, 1}, 3);
    ASSERT_TRUE(StoreIndivSettings(*model, lim, (folder / "a.hrf").string(), istHiResGraphicEq, {1, 1, 1}));
    const std::string memoryA = testsupport::readFile(folder / "a.hrf");
    auto saved = defaultModel();
    saved->NotchFreq[4] = 111;
    ASSERT_TRUE(SaveSetupFile(*saved, (folder / "a.jvx").string(), 0));
    const std::string setupA = testsupport::readFile(folder / "a.jvx");
    model->WorkingFolder = folder.string();
    fillSlot(*model, {1, 1, 1}, 9);
    const std::string ownMemory = storedText(*model, istHiResGraphicEq, 1);
    const int16_t ownNotch = model->NotchFreq[4];
    ASSERT_NE(ownNotch, 111);
    setupDialogHost() = {};
    box.answer(common::vbNo);

    // make builds one kind of dialog, and opened reports whether the file was acted on: memory
    // written, setup loaded, or overwrite asked.
    struct List {
        const char* what;
        const char* file;
        std::function<std::unique_ptr<FileDialog>()> make;
        std::function<bool()> opened;  // what opening the file does
    };
    const List lists[] = {
        {"Select Memory (store)", "a.hrf",
         [&]() -> std::unique_ptr<FileDialog> {
             IndivMemRecall = imrStore;
             IndivMemType = istHiResGraphicEq;
             return std::make_unique<MemSelect>(nullptr, CurrentSlots{1, 1, 1}, *model, lim);
         },
         [&] { return testsupport::readFile(folder / "a.hrf") == ownMemory; }},
        {"Open Setup File", "a.jvx", [&] { return std::make_unique<RecSet>(nullptr, *model, lim); },
         [&] { return model->NotchFreq[4] == 111; }},
        {"Save Setup File", "a.jvx", [&] { return std::make_unique<StoSet>(nullptr, *model, lim); },
         [&] {
             return box.shown.size() == 1 && box.shown[0].prompt == "a.jvx already exists. Do you wish to overwrite?";
         }},
    };
    struct Case {
        const char* what;
        offscreen::Gesture gesture;
        bool opens;
    };
    const Case cases[] = {
        {"one click", offscreen::Gesture::click, false},
        {"double click", offscreen::Gesture::doubleClick, true},
        {"click, then Return", offscreen::Gesture::clickThenReturn, true},
    };
    // The style is declared before the loop, so it outlives every dialog that uses it. setStyle
    // does not take ownership of it.
    offscreen::SingleClickStyle desktop;
    for (const List& list : lists) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(list.what) + ", " + c.what);
            testsupport::writeFile(folder / "a.hrf", memoryA);
            model->NotchFreq[4] = ownNotch;
            CurrentSetupPath().clear();
            box.shown.clear();
            std::unique_ptr<FileDialog> dlg = list.make();
            // The single-click style goes only on the file list, and before ready() shows the
            // dialog.
            dlg->browser()->fileVw()->setStyle(&desktop);
            ASSERT_NO_FATAL_FAILURE(offscreen::ready(*dlg, {list.file}));
            QListView* files = dlg->browser()->fileVw();
            const QPoint at = files->visualRect(offscreen::itemNamed(dlg->browser(), list.file)).center();
            if (c.gesture == offscreen::Gesture::doubleClick) {
                QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
            } else {
                QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
                // A single click still copies the file's name into the name box, even when it must
                // not open the file.
                EXPECT_EQ(dlg->txtFileName()->text().toStdString(), list.file);
                if (c.gesture == offscreen::Gesture::clickThenReturn)
                    QTest::keyClick(files, Qt::Key_Return);
            }
            EXPECT_EQ(list.opened(), c.opens);
            if (!c.opens) {
                EXPECT_TRUE(dlg->isVisible());
                EXPECT_TRUE(box.shown.empty());
                EXPECT_TRUE(testsupport::readFile(folder / "a.hrf") == memoryA) << "the memory was written";
                EXPECT_EQ(model->NotchFreq[4], ownNotch);
            }
            // With every overwrite question answered No, the setup file is never written, whatever
            // the dialog or gesture.
            EXPECT_TRUE(testsupport::readFile(folder / "a.jvx") == setupA) << "the setup was written";
        }
    }
}

// The folder tree shows the folder the dialog opens on, however deep it lies.
TEST_F(Dialogs, TheTreeScrollsTheStartFolderIntoView)
{
    fs::path deep = dir.path();
    // Sixteen nested levels put the start folder's row below the tree's first page.
    for (const char* part : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"})
        deep /= part;
    fs::create_directories(deep);
    model->WorkingFolder = deep.string();
    RecSet dlg(nullptr, *model, lim);
    dlg.show();
    QTreeView* tree = dlg.browser()->fldrView();
    // Its row in view; deep folders may lie right of the tree's width.
    const auto inView = [&] {
        const QModelIndex current = tree->currentIndex();
        const QRect row = tree->visualRect(current);
        return current.isValid() && row.height() > 0 && row.top() >= 0 && row.bottom() < tree->viewport()->height();
    };
    EXPECT_TRUE(offscreen::waitFor(inView)) << tree->visualRect(tree->currentIndex()).y();
    EXPECT_EQ(dlg.browser()->listFolder().toStdString(), deep.string());

    // Rows arriving above it push it away; a folder on its way that loads brings it back.
    auto* folders = qobject_cast<QFileSystemModel*>(tree->model());
    ASSERT_NE(folders, nullptr);
    // Scrolling to the top moves the row out of view. The assertion confirms that before the
    // reload is simulated.
    tree->verticalScrollBar()->setValue(0);
    ASSERT_FALSE(inView()) << "the folder lies below the tree's first page";
    // Emitting directoryLoaded for a folder on the path to the start folder simulates that folder
    // finishing loading. The tree is expected to scroll its current row back into view.
    emit folders->directoryLoaded(QString::fromStdString((dir / "a" / "b").string()));
    EXPECT_TRUE(offscreen::waitFor(inView));
}

// A wheel turn over the "Look in:" box without the focus moves to no other folder: the list, the
// name typed and the box stay, so that OK stores or opens where the user looked. With the focus
// the wheel chooses: one notch towards the user is the folder above.
TEST_F(Dialogs, LookInTakesTheWheelOnlyWithTheFocus)
{
    CurrentSetupPath().clear();
    setupDialogHost() = {};
    IndivMemType = istHiResGraphicEq;
    struct Case {
        const char* dialog;
        std::function<std::unique_ptr<FileDialog>()> make;
    };
    const Case cases[] = {
        {"Save Setup File", [&] { return std::make_unique<StoSet>(nullptr, *model, lim); }},
        {"Open Setup File", [&] { return std::make_unique<RecSet>(nullptr, *model, lim); }},
        {"Store memory",
         [&] {
             IndivMemRecall = imrStore;
             return std::make_unique<MemSelect>(nullptr, CurrentSlots{1, 1, 1}, *model, lim);
         }},
        {"Recall memory",
         [&] {
             IndivMemRecall = imrRecall;
             return std::make_unique<MemSelect>(nullptr, CurrentSlots{1, 1, 1}, *model, lim);
         }},
    };
    const QString folder = QString::fromStdString(dir.path().string());
    const QString above = QString::fromStdString(dir.path().parent_path().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        const std::unique_ptr<FileDialog> dlg = c.make();
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        FolderBrowser* b = dlg->browser();
        QComboBox* lookIn = b->shFolder();
        QLineEdit* name = dlg->txtFileName();
        name->setFocus();
        // Selecting all first makes "kept" replace the whole text, extension included.
        name->selectAll();
        QTest::keyClicks(name, "kept");
        ASSERT_EQ(b->listFolder(), folder);
        // Index 0 of the box is the folder the dialog opened on.
        ASSERT_EQ(lookIn->currentIndex(), 0);
        // One notch in each direction without the focus must leave the folder, the box's index,
        // the name and the name box's focus untouched.
        for (int notches : {-1, 1}) {
            ASSERT_TRUE(testsupport::TurnWheelOver(*lookIn, notches));
            EXPECT_EQ(b->listFolder(), folder) << notches;
            EXPECT_EQ(lookIn->currentIndex(), 0) << notches;
            EXPECT_EQ(name->text(), "kept") << notches;
            EXPECT_TRUE(name->hasFocus()) << notches;
        }
        // With the focus given as by Tab, one notch of -1 moves the list to the parent folder.
        lookIn->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(lookIn->hasFocus());
        ASSERT_TRUE(testsupport::TurnWheelOver(*lookIn, -1));
        EXPECT_EQ(b->listFolder(), above);
        // Each dialog is rejected before its unique_ptr destroys it at the end of the iteration.
        dlg->reject();
    }
}
