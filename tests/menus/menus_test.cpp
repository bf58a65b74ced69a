// The main window's menus: the tree, New, Open and Save, How To Print Screens, help, the web
// page and About.
#include "menus_fixture.h"

#include "analysis/report/current_report.h"
#include "common/widgets/graphic_button.h"
#include "main/agc_setup.h"
#include "main/app_version.h"
#include "main/config_windows.h"
#include "main/hpf_setup.h"
#include "panels/adaptive/adaptive_panels.h"
#include "main/help_viewer.h"
#include "main/open_with_shell.h"
#include "settings/dialogs/setup_dialogs.h"
#include "settings/file_dialog_controller.h"
#include "support/event_wait.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <filesystem>

namespace menustest {
namespace {

using master::MasterControl;

// One line per entry: caption, shortcut, 'c' checkable, 'd' disabled; "-" a separator.
void describe(QMenu* menu, const std::string& indent, std::vector<std::string>& out)
{
    // Walks the menu's actions in the order they are shown and adds one line per entry to out,
    // recursing into submenus with two more spaces of indent. The whole tree becomes one flat,
    // ordered list that a single vector comparison can check.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out.push_back(indent + "-");
            continue;
        }
        std::string line = indent + a->text().toStdString();
        // Only entries with a shortcut get the bracketed key text. For example, the Save entry
        // gives "  &Save Setup File [Ctrl+S]".
        if (!a->shortcut().isEmpty())
            line += " [" + a->shortcut().toString().toStdString() + "]";
        if (a->isCheckable())
            line += " c";
        // The suffixes always come in the same order, c before d, so an entry that is both
        // checkable and disabled would read "... c d".
        if (!a->isEnabled())
            line += " d";
        out.push_back(line);
        // A submenu's entries follow their parent's line directly. This is how COM1 to COM9 sit
        // under Com Port at six spaces in the expected list.
        if (a->menu())
            describe(a->menu(), indent + "  ", out);
    }
}

TEST_F(Menus, MenuTreeHoldsTheEntriesInOrder)
{
    MasterControl& w = startOffline();
    std::vector<std::string> got;
    std::vector<std::string> names;
    // Each top-level action of the menu bar gives its caption as a line of its own at no indent,
    // followed by its menu's tree. The menu's object name is collected apart, so control names are
    // checked separately from captions.
    for (QAction* top : w.menuBar()->actions()) {
        got.push_back(top->text().toStdString());
        names.push_back(top->menu()->objectName().toStdString());
        describe(top->menu(), "  ", got);
    }
    // The expected tree as offline start-up leaves it. Disconnect and the three report entries are
    // disabled. The COM and baud entries carry only c, because describe records whether an entry
    // can be checked, not whether it is.
    const std::vector<std::string> want = {
        "&File",
        "  &New Filter Configuration",
        "  &Save Setup File [Ctrl+S]",
        "  &Open Setup File [Ctrl+O]",
        "  -",
        "  &Edit File Description",
        "  Edit &Working Folder",
        "  -",
        "  E&xit",
        "Setti&ngs",
        "  &Connect to Brimvale",
        "  &Disconnect from Brimvale d",
        "  -",
        "  Connect &Settings",
        "    &Com Port",
        "      COM1 c", "      COM2 c", "      COM3 c", "      COM4 c", "      COM5 c",
        "      COM6 c", "      COM7 c", "      COM8 c", "      COM9 c",
        "    &Baud Rate",
        "      9600 baud c", "      14400 baud c", "      19200 baud c", "      38400 baud c",
        "      115200 baud c",
        "  -",
        "  &Enable Software Input Level Controls c",
        "  S&wap Digital Input Channels c",
        "S&tand-Alone",
        "  Memory &1", "  Memory &2", "  Memory &3", "  Memory &4", "  Memory &5",
        "  Memory &6", "  Memory &7", "  Memory &8", "  Memory &9", "  Memory 1&0",
        "&Report-Generator",
        "  Print Report To &Printer [Ctrl+P] d",
        "  Save Report To &File [Ctrl+F] d",
        "  &Append Report To File d",
        "  &How To Print Screens",
        "&Help",
        "  &Overview [Ctrl+H]",
        "  &Fast Start Instructions",
        "  &How To Print Screens",
        "  -",
        "  Kelvarin Website",
        "  -",
        "  &About Master Control Program",
    };
    EXPECT_EQ(got, want);
    // The five top-level menus keep their control names, in menu-bar order.
    EXPECT_EQ(names, (std::vector<std::string>{"mnuFile", "mnuSettings", "mnuStandAlone", "mnuReportGenerator",
                                                "mnuHelp"}));
    // The entries keep their control names.
    for (const char* name : {"mnuNew", "mnuSave", "mnuOpen", "mnuViewDescription", "mnuWorkingFolder", "mnuExit",
                             "mnuMemorySelect(0)", "mnuMemorySelect(9)", "mnuPrintReport", "mnuFileReport",
                             "mnuAppendFileReport", "mnuPrintScreen", "mnuHelpContents", "mnuFastStart",
                             "mnuHelpPrintScreen", "mnuWebPage", "mnuAbout", "mnuComSelect(3)", "mnuBaudSelect(4)"})
        EXPECT_NE(w.findChild<QAction*>(name), nullptr) << name;
}

TEST_F(Menus, NewLoadsTheFactorySetupOnlyWhenAnsweredYes)
{
    // Each case sets the model and the reply to the confirmation box, triggers New, and then
    // checks the model, the caption and the frames the unit received.
    struct Case {
        const char* name;
        int answer;
        bool factoryFile;
        int16_t numFilters;  // after
        int16_t notchFreq2;  // after
        bool configured;
    };
    // The program's defaults are built the way the model is built and then validated. They give
    // the values expected when New finds no factory file, and defaultNotch comes from them so the
    // yes cases expect the notch to be reset.
    auto defaults = std::make_unique<settings::ConfigModel>();
    settings::InitSettings(*defaults, config::Limits());
    settings::ValidateSettings(*defaults);
    const int16_t defaultNotch = defaults->NotchFreq[2];
    // The factory file sets NumFilters to 3 but leaves the notch at its initial value, so "yes"
    // expects 3 and the default notch. "no" keeps the 2 and 777 set below. Without the file, both
    // values come from the defaults.
    const Case cases[] = {
        {"no", common::vbNo, true, 2, 777, false},
        {"yes", common::vbYes, true, 3, defaultNotch, true},
        {"yes without the factory file", common::vbYes, false, defaults->NumFilters, defaultNotch, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calling TearDown and SetUp by hand gives every case a fresh program and unit inside one
        // test. A factory file or answer from an earlier case cannot carry over.
        TearDown();
        SetUp();
        MasterControl& w = startConnected();
        if (c.factoryFile) {
            // The factory file also carries its own com port 7 and folder /factory. The later
            // checks that ComPort stays 1 and the folder stays /mine show that New does not take
            // these from the file.
            auto factory = std::make_unique<settings::ConfigModel>();
            settings::InitSettings(*factory, config::Limits());
            factory->NumFilters = 3;
            factory->ComPort = 7;
            factory->WorkingFolder = "/factory";
            ASSERT_TRUE(settings::SaveSetupFile(*factory, settings::factoryDefaultsPath(), 0));
        }
        // These values and the old caption all differ from what New would give, so each check
        // below can tell whether New changed them.
        m.NumFilters = 2;
        m.NotchFreq[2] = 777;
        m.WorkingFolder = "/mine";
        w.setWindowTitle("Brimvale Master Control Panel - old.jvx");
        // This is the reply the box titled Create New Setup gets. The box is recorded in shown
        // whichever answer is given.
        answers["Create New Setup"] = c.answer;

        w.mnuNew->trigger();

        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].prompt, "Make sure you have saved your current configuration before creating a new setup.\n"
                                   "Setup Recall may require 60 seconds to complete. Do you still wish to create a "
                                   "new setup?");
        EXPECT_EQ(shown[0].style, common::vbYesNo);
        EXPECT_EQ(m.NumFilters, c.numFilters);
        EXPECT_EQ(m.NotchFreq[2], c.notchFreq2);
        // The connection and the working folder stay.
        EXPECT_EQ(m.ComPort, 1);
        EXPECT_EQ(m.WorkingFolder, "/mine");
        // LoadingSetup must be back at zero after New, for every answer.
        EXPECT_EQ(settings::LoadingSetup, 0);
        EXPECT_EQ(w.windowTitle().toStdString(), c.configured ? "Brimvale Master Control Panel"
                                                               : "Brimvale Master Control Panel - old.jvx");
        // A full configuration sends the system words and clears every adaptive stage.
        const std::vector<std::string> frames = received();
        // The frame is looked for among every frame received since startConnected cleared the
        // trace. It is expected only in the cases where New configured the unit.
        EXPECT_EQ(sent(frames, "113:255"), c.configured) << ::testing::PrintToString(frames);
    }
}

// The factory setup is there at start-up and gone when New runs: New gives the default model and
// keeps the connection and the level-control mode.
TEST_F(Menus, NewWithTheFactoryFileRemovedAfterStartUpGivesTheDefaults)
{
    // The factory file is written before start, so start-up finds it. It is removed only after
    // startConnected returns.
    auto factory = std::make_unique<settings::ConfigModel>();
    settings::InitSettings(*factory, config::Limits());
    factory->NumFilters = 4;
    factory->NotchFreq[2] = 555;
    ASSERT_TRUE(settings::SaveSetupFile(*factory, settings::factoryDefaultsPath(), 0));
    MasterControl& w = startConnected();
    // remove returning true confirms there was a file to take away, so New really meets a missing
    // file.
    ASSERT_TRUE(std::filesystem::remove(settings::factoryDefaultsPath()));
    auto defaults = std::make_unique<settings::ConfigModel>();
    settings::InitSettings(*defaults, config::Limits());
    settings::ValidateSettings(*defaults);
    m.NumFilters = 2;
    m.NotchFreq[2] = 777;
    // Values of their own, not the defaults (115200 baud, front panel levels).
    ASSERT_EQ(defaults->BaudIndex, 4);
    ASSERT_EQ(defaults->LevelControlMode, 1);
    // BaudIndex 2 and LevelControlMode 0 differ from the defaults 4 and 1 just asserted. Seeing 2
    // and 0 after New therefore shows they were kept, not reset.
    m.BaudIndex = 2;
    m.LevelControlMode = 0;
    answers["Create New Setup"] = common::vbYes;

    w.mnuNew->trigger();

    EXPECT_EQ(m.NumFilters, defaults->NumFilters);
    EXPECT_EQ(m.NotchFreq[2], defaults->NotchFreq[2]);
    EXPECT_EQ(m.BaudIndex, 2);
    EXPECT_EQ(m.LevelControlMode, 0);
    EXPECT_EQ(m.ComPort, 1);
    EXPECT_EQ(w.windowTitle().toStdString(), "Brimvale Master Control Panel");
    EXPECT_TRUE(sent(received(), "113:255")) << "a full configuration";
}

// A factory file that does not read: New says so in one box naming the file and the reason, gives
// the program's defaults (the connection stays) and puts the reason on standard error once.
TEST_F(Menus, NewWithAnUnreadableFactoryFileTellsAndGivesTheDefaults)
{
    namespace fs = std::filesystem;
    const fs::path factory = settings::factoryDefaultsPath();
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* reason;  // on standard error
        const char* line;    // the box's last line
    };
    const Case cases[] = {
        {"a value that does not convert",
         [&] { testsupport::writeFile(factory, testsupport::withLine(testsupport::readFile(factory), 6, "2x")); },
         ": line 6: \"2x\" is not an Integer\n", "Line 6: \"2x\" is not an Integer."},
        {"a folder in its place",
         [&] {
             // A directory at the file's path makes the read fail for a reason other than a
             // missing file.
             fs::remove(factory);
             fs::create_directory(factory);
         },
         ": it is not a file\n", "It is not a file."},
        {"removed after the start", [&] { fs::remove(factory); }, ": No such file or directory\n",
         "No such file or directory."},
    };
    auto defaults = std::make_unique<settings::ConfigModel>();
    settings::InitSettings(*defaults, config::Limits());
    settings::ValidateSettings(*defaults);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        {
            auto own = std::make_unique<settings::ConfigModel>();
            settings::InitSettings(*own, config::Limits());
            own->NumFilters = 4;
            own->NotchFreq[2] = 555;
            // The file is written before start so start-up reads it. The scope frees own before
            // the program starts.
            ASSERT_TRUE(settings::SaveSetupFileFromModel(*own, factory.string(), 0));
        }
        MasterControl& w = startConnected();
        c.spoil();
        m.NumFilters = 2;
        m.NotchFreq[2] = 777;
        // shown is cleared again so the two boxes counted below come from New: the confirmation,
        // then the report of the failed read.
        shown.clear();
        answers["Create New Setup"] = common::vbYes;

        // Standard error is captured only around the trigger, so the message looked for comes from
        // New and not from start-up.
        testing::internal::CaptureStderr();
        w.mnuNew->trigger();
        const std::string errors = testing::internal::GetCapturedStderr();

        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].title, "Create New Setup");
        EXPECT_EQ(shown[1].prompt, "Factory Defaults.jvx could not be read.  The program's defaults are used for the "
                                   "new setup.\n" + std::string(c.line));
        EXPECT_EQ(shown[1].title, "Unable to Load File");
        EXPECT_EQ(shown[1].style, common::vbOKOnly | common::vbExclamation);
        // To be told once, the text is found, and a second search starting one character past that
        // hit must find nothing. A second copy anywhere later in errors would fail the check.
        const std::string told = "brimvalex: " + factory.string() + " could not be read" + c.reason;
        const std::size_t at = errors.find(told);
        EXPECT_NE(at, std::string::npos) << errors;
        EXPECT_EQ(errors.find(told, at + 1), std::string::npos) << "told once: " << errors;
        EXPECT_EQ(m.NumFilters, defaults->NumFilters);
        EXPECT_EQ(m.NotchFreq[2], defaults->NotchFreq[2]);
        EXPECT_EQ(m.ComPort, 1);
        EXPECT_TRUE(sent(received(), "113:255")) << "a full configuration";
        // remove_all takes away either a file or the directory the second case left at the path.
        fs::remove_all(factory);
    }
}

TEST_F(Menus, SwapDigitalInputChannelsTwice)
{
    MasterControl& w = startConnected();
    ASSERT_EQ(m.ChannelSwap, 0);
    // The label is present with its text from start-up; the loop below checks only whether it is
    // hidden.
    auto* label = w.findChild<QLabel*>("lblSwap");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "(Swap)");
    std::vector<int> words;
    // The first pass swaps the channels and the second swaps them back. The model, the menu check
    // and the label therefore go to 1, checked and shown, then to 0, unchecked and hidden.
    for (int16_t swapped : {1, 0}) {
        SCOPED_TRACE(swapped);
        // Settling the ticks before clearing the trace keeps frames from earlier polls out of the
        // words gathered for this change.
        settleTicks();
        unit->clearTrace();
        w.mnuChannelSwap->trigger();
        EXPECT_EQ(m.ChannelSwap, swapped);
        EXPECT_EQ(w.mnuChannelSwap->isChecked(), swapped == 1);
        EXPECT_EQ(label->isHidden(), swapped == 0);
        EXPECT_EQ(config::RefreshCountdown(), 5);
        settleTicks();
        // Only frames that begin with "42:" count. The text after those three characters is read
        // as the word, for example "42:17" gives 17.
        for (const std::string& frame : received())
            if (frame.rfind("42:", 0) == 0)
                words.push_back(std::stoi(frame.substr(3)));
    }
    ASSERT_EQ(words.size(), 2u) << "one output routing word per change";
    // Bit 0x4000 is set in the word sent on swapping and clear in the word sent on swapping back.
    // Masking that bit out of the first word must give the second exactly.
    EXPECT_EQ(words[0] & 0x4000, 0x4000);
    EXPECT_EQ(words[1] & 0x4000, 0);
    EXPECT_EQ(words[0] & ~0x4000, words[1]) << "nothing else changes";
}

TEST_F(Menus, SaveAndOpenSetTheCaptionAndOpenEndsInOneFullConfiguration)
{
    testsupport::TempDir dir;
    MasterControl& w = startOffline();
    // The working folder points at the temporary folder, so the dialogs read and write mine.jvx
    // there.
    m.WorkingFolder = dir.path().string();
    // Clearing the current setup path means Save starts with no current file.
    settings::CurrentSetupPath().clear();
    int fullConfigurations = 0;
    // Each call of the recomputeStages hook adds one to the count. This lets the test tell how
    // many full configurations Save, Open and activation run.
    master::Hooks().recomputeStages = [&](MasterControl&) { ++fullConfigurations; };

    m.NotchFreq[3] = 1234;
    // onModal is armed before the trigger because the dialog's exec blocks. Its timer then types
    // into the field and clicks OK from inside that exec.
    onModal<settings::dialogs::StoSet>([](settings::dialogs::StoSet& d) {
        d.txtFileName()->setFocus();
        d.txtFileName()->setCursorPosition(0);
        QTest::keyClicks(d.txtFileName(), "mine");
        QTest::mouseClick(d.btnOK(), Qt::LeftButton);
    });
    w.mnuSave->trigger();
    EXPECT_TRUE(std::filesystem::exists(dir / "mine.jvx"));
    EXPECT_EQ(w.windowTitle().toStdString(), "Brimvale Master Control Panel - mine.jvx");
    // Save writes the file and names it in the caption, but runs no full configuration.
    EXPECT_EQ(fullConfigurations, 0);

    // The notch and caption are changed after the save, so Open restoring them shows that the file
    // was read.
    m.NotchFreq[3] = 99;
    w.setWindowTitle("other");
    onModal<settings::dialogs::RecSet>([](settings::dialogs::RecSet& d) {
        d.txtFileName()->clear();
        QTest::keyClicks(d.txtFileName(), "mine.jvx");
        QTest::mouseClick(d.btnOK(), Qt::LeftButton);
    });
    w.mnuOpen->trigger();
    EXPECT_EQ(m.NotchFreq[3], 1234);
    EXPECT_EQ(w.windowTitle().toStdString(), "Brimvale Master Control Panel - mine.jvx");
    EXPECT_EQ(fullConfigurations, 1);
    // Activation afterwards runs no second one.
    w.Form_Activate();
    EXPECT_EQ(fullConfigurations, 1);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Menus, HowToPrintScreensFromBothMenusShowsTheSameText)
{
    MasterControl& w = startOffline();
    // Both entries are triggered in turn, and each must show a box of its own with the same title,
    // style and text.
    w.mnuPrintScreen->trigger();
    w.mnuHelpPrintScreen->trigger();
    ASSERT_EQ(shown.size(), 2u);
    for (const maintest::Shown& s : shown) {
        EXPECT_EQ(s.title, "How To Print Screens");
        EXPECT_EQ(s.style, common::vbInformation);
        EXPECT_EQ(s.prompt,
                  "Windows does not allow the user to print screens directly to the printer using the PrintScreen "
                  "button.  Instead, bitmap images of screens are copied to the Clipboard memory.  Press PrintScreen "
                  "to copy the entire screen, or press Alt+PrintScreen to copy only the currently highlighted window "
                  "to the Clipboard.  To print the clipboard contents, load your favorite Word processing software, "
                  "then (press Ctrl+V) to paste the Clipboard contents into the editor screen.  Enter additional "
                  "text if desired, then select 'Print' from the Write 'File' menu to generate a hardcopy printout.");
    }
}

// Looks through the top-level widgets and returns the first visible HelpViewer, or null when none
// is shown; a hidden viewer does not count.
master::HelpViewer* shownHelpViewer()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<master::HelpViewer*>(top); viewer && viewer->isVisible())
            return viewer;
    return nullptr;
}

TEST_F(Menus, HelpEntriesOpenOneViewerAtTheirPlaces)
{
    MasterControl& w = startOffline();
    w.mnuFastStart->trigger();
    master::HelpViewer* viewer = shownHelpViewer();
    ASSERT_NE(viewer, nullptr);
    QTextBrowser* text = viewer->browser();
    // The fragment of the browser's source names the place in the help page that each entry opens.
    EXPECT_EQ(text->source().fragment(), "fast-start");
    EXPECT_TRUE(text->toPlainText().contains("Fast Start Instructions"));
    EXPECT_TRUE(text->toPlainText().contains("Connect to Brimvale"));
    // A small size makes the page taller than the view, so scrolling to the fragment can move the
    // scroll bar above zero.
    viewer->resize(480, 300);
    // Scrolled down to its place.
    ASSERT_TRUE(testsupport::waitUntil([&] { return text->verticalScrollBar()->value() > 0; }));
    saveScreenshot(viewer, "HelpViewer");

    w.mnuHelpContents->trigger();
    // The second entry reuses the same viewer and moves it to its own fragment.
    EXPECT_EQ(shownHelpViewer(), viewer);
    EXPECT_EQ(text->source().fragment(), "overview");
    // What the program offers: stereo halves the stages of each channel.
    EXPECT_TRUE(text->toPlainText().contains("up to six filter stages in Mono, up to three per channel in Stereo "
                                             "Linked and Stereo Independent."));
    EXPECT_FALSE(text->toPlainText().contains("six filter stages per channel"));

    // A web link goes to the browser, not into the viewer.
    std::vector<QUrl> opened;
    // setUrlOpener returns the opener it replaces, and that opener is put back right after, so
    // later code opens through it again.
    const master::UrlOpener previous =
        master::setUrlOpener([&](const QUrl& url) { opened.push_back(url); return true; });
    // The anchor click is emitted directly. The recording opener must get the link while the
    // viewer's fragment stays at overview.
    emit text->anchorClicked(QUrl("https://www.kelvarin.example/support"));
    master::setUrlOpener(previous);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(text->source().fragment(), "overview");
    viewer->close();

    // A viewer given a path with no file behind it shows a not-found text naming that path.
    master::HelpViewer missing("/nonexistent/brimvalex-help.html");
    missing.showContext(master::HelpContextOverview);
    EXPECT_TRUE(missing.browser()->toPlainText().contains("/nonexistent/brimvalex-help.html was not found"));
}

TEST_F(Menus, WebEntryAndLogosOpenTheMakersPage)
{
    MasterControl& w = startOffline();
    // The window is shown and exposed first, so the mouse clicks reach the two logos on screen.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    std::vector<QUrl> opened;
    const master::UrlOpener previous =
        master::setUrlOpener([&](const QUrl& url) { opened.push_back(url); return true; });
    w.mnuWebPage->trigger();
    QTest::mouseClick(w.Image2, Qt::LeftButton);
    QTest::mouseClick(w.Image3, Qt::LeftButton);
    master::setUrlOpener(previous);
    // There are three opens: the menu entry and each logo. All go to the maker's address, which
    // both logos also show as their tool tip.
    ASSERT_EQ(opened.size(), 3u);
    for (const QUrl& url : opened)
        EXPECT_EQ(url, QUrl(master::AppMakerUrl));
    EXPECT_EQ(w.Image2->toolTip(), master::AppMakerUrl);
    EXPECT_EQ(w.Image3->toolTip(), master::AppMakerUrl);
}

TEST_F(Menus, AboutShowsTheUnitsVersionsOnlyWhileConnected)
{
    struct Case {
        bool connected;
        const char* firmware;
        const char* bootRom;
    };
    // Offline, both versions read Unknown. Connected, they are the versions of the simulated unit.
    for (const Case c : {Case{false, "Unknown", "Unknown"}, Case{true, "4.14", "1.05"}}) {
        SCOPED_TRACE(c.connected);
        TearDown();
        SetUp();
        MasterControl& w = c.connected ? startConnected() : startOffline();
        // The About box takes its title and first line from the window caption, so a caption with
        // a file name appears in both.
        w.setWindowTitle("Brimvale Master Control Panel - a.jvx");
        w.mnuAbout->trigger();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "About Brimvale Master Control Panel - a.jvx");
        EXPECT_EQ(shown[0].style, common::vbInformation);
        EXPECT_EQ(shown[0].prompt, std::string("Brimvale Master Control Panel - a.jvx Version 3.1.7\n") +
                                       master::AppLegalNotice + "\nFirmware Version: " + c.firmware +
                                       "\nBoot ROM Version: " + c.bootRom);
    }
}

} // namespace
} // namespace menustest

namespace menustest {
namespace {

// The lists of the main window are light blue, not the style's near-white button face.
TEST_F(Menus, MainWindowListsShowTheirLightBlueBackground)
{
    master::MasterControl& w = startOffline();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (QComboBox* list : {w.cmbFilter[1], w.cmbEq[1], w.cmbBroadband[1], w.cmbBandwidth, w.cmbConfig}) {
        SCOPED_TRACE(list->objectName().toStdString());
        // grab paints the list into a picture, so the sampled pixel is the colour the list
        // actually draws.
        const QImage face = list->grab().toImage();
        // Right of the text, left of the arrow, halfway down.
        const QColor c = face.pixelColor(face.width() * 3 / 4, face.height() / 2);
        // 192, 192, 255 is the colour expected at that point on each of the five lists.
        EXPECT_EQ(c, QColor(192, 192, 255));
    }
    saveScreenshot(&w, "MasterControl");
}

} // namespace
} // namespace menustest

namespace menustest {
namespace {

// A setup with stages on and off and adaptive stages adapting and frozen; `other` turns every
// state the other way, as the setup shown before File > Open or New.
void shapeSetup(settings::ConfigModel& s, bool other)
{
    // There are three stages: a lowpass and two adaptive types. The stage windows in the test
    // below therefore get one plain panel and two adaptive ones.
    s.NumFilters = 3;
    s.StageType[1] = settings::ftLowpass;
    s.StageType[2] = settings::ftOneChAdaptive;
    s.StageType[3] = settings::ftRefCanceller;
    for (int k = 1; k <= 6; ++k)
        s.StageActive[k] = (k % 2 == 1) != other ? 1 : 0;  // 1, 3 and 5 on
    // Each of these switches takes the opposite value when other is set. ProcEnabled and
    // AdaptEnabled stay 1 either way.
    s.StageAdapt[2] = other ? 0 : 1;
    s.StageAdapt[3] = other ? 1 : 0;
    s.EqActive[1] = other ? 0 : 1;
    s.BbActive[1] = other ? 0 : 1;
    s.InputHpfOn = other ? 0 : 1;
    s.OutputHpfOn = other ? 0 : 1;
    s.AgcOn = other ? 0 : 1;
    s.ProcEnabled = 1;
    s.AdaptEnabled = 1;
}

// Builds a model initialised like the program's own, then shaped; the caller may still change
// ProcEnabled and AdaptEnabled.
std::unique_ptr<settings::ConfigModel> setupModel(bool other)
{
    auto s = std::make_unique<settings::ConfigModel>();
    settings::InitSettings(*s, config::Limits());
    shapeSetup(*s, other);
    return s;
}

} // namespace

// Processing off disables the stage, equaliser, high-pass and AGC buttons, and adaptation off the
// adapt buttons: all of them, and their copies in the windows and dialogs, still show what the
// model holds and the unit runs, after start-up, File > Open and File > New alike. The report's
// status lines follow the model.
TEST_F(Menus, DisabledButtonsShowTheModelAfterEveryLoad)
{
    enum class Way { StartUp, Open, New };
    struct Case {
        const char* name;
        Way way;
        bool processingOff;  // else adaptation off
    };
    // Each way of loading is tried twice, once with processing off and once with adaptation off,
    // six cases in all.
    const Case cases[] = {
        {"start-up, processing off", Way::StartUp, true}, {"start-up, adaptation off", Way::StartUp, false},
        {"Open, processing off", Way::Open, true},        {"Open, adaptation off", Way::Open, false},
        {"New, processing off", Way::New, true},          {"New, adaptation off", Way::New, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        testsupport::TempDir dir;
        auto setup = setupModel(false);
        // In each case exactly one switch is off. Processing off leaves adaptation on, and
        // adaptation off leaves processing on.
        setup->ProcEnabled = c.processingOff ? 0 : 1;
        setup->AdaptEnabled = c.processingOff ? 1 : 0;
        // The shaped setup is written where each way reads it: the settings file for start-up, the
        // factory file for New, and off.jvx in the temporary folder for Open.
        const std::string loaded = c.way == Way::StartUp ? settings::settingsFilePath()
                                   : c.way == Way::New   ? settings::factoryDefaultsPath()
                                                         : (dir / "off.jvx").string();
        ASSERT_TRUE(settings::SaveSetupFile(*setup, loaded, 0));
        // For Open and New, the settings file holds the opposite setup. Start-up then shows every
        // button the other way, and only the load itself can make them match the checks.
        if (c.way != Way::StartUp)
            ASSERT_TRUE(settings::SaveSetupFile(*setupModel(true), settings::settingsFilePath(), 0));
        MasterControl& w = startOffline();
        // The configuration windows' link with the main window.
        master::ConfigWindows windows(w);
        if (c.way == Way::Open) {
            m.WorkingFolder = dir.path().string();
            onModal<settings::dialogs::RecSet>([](settings::dialogs::RecSet& d) {
                d.txtFileName()->clear();
                QTest::keyClicks(d.txtFileName(), "off.jvx");
                QTest::mouseClick(d.btnOK(), Qt::LeftButton);
            });
            w.mnuOpen->trigger();
        } else if (c.way == Way::New) {
            answers["Create New Setup"] = common::vbYes;
            w.mnuNew->trigger();
        }
        // The setup is the one loaded, so that a button left from the one before shows otherwise.
        ASSERT_EQ(m.ProcEnabled, setup->ProcEnabled);
        ASSERT_EQ(m.AdaptEnabled, setup->AdaptEnabled);
        ASSERT_EQ(m.StageActive[1], 1);
        ASSERT_EQ(m.StageActive[2], 0);
        ASSERT_EQ(m.StageAdapt[2], 1);
        ASSERT_EQ(m.StageAdapt[3], 0);
        ASSERT_EQ(m.AgcOn, 1);

        // shows expects a button's Value to be 1 exactly when the model holds 1, and 0 for any
        // other value.
        auto shows = [](const common::GraphicButton* b, int16_t model) {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->Value(), model == 1 ? 1 : 0) << b->objectName().toStdString();
        };
        for (int k = 1; k <= 6; ++k) {
            shows(w.btnFilterActive[k], m.StageActive[k]);
            shows(w.btnFilterAdapt[k], m.StageAdapt[k]);
        }
        for (int n = 1; n <= 2; ++n) {
            shows(w.btnEqActive[n], m.EqActive[n]);
            shows(w.btnBroadbandActive[n], m.BbActive[n]);
        }
        shows(w.btnIhpf, m.InputHpfOn);
        shows(w.btnOhpf, m.OutputHpfOn);
        shows(w.btnAgc, m.AgcOn);
        // With processing off, the stage buttons are expected disabled and the adapt buttons
        // enabled. With adaptation off, it is the reverse.
        EXPECT_EQ(w.btnFilterActive[1]->isEnabled(), !c.processingOff);
        EXPECT_EQ(w.btnFilterAdapt[2]->isEnabled(), c.processingOff);

        // The windows of the stages, loaded as the main window opens them.
        for (int stage : {1, 2, 3}) {
            // The current general slot is set to the stage before its window is made and loaded.
            panels::CurrentSlot(panels::SlotKind::General) = static_cast<int16_t>(stage);
            std::unique_ptr<panels::ConfigWindow> cw = master::NewConfigWindow(master::StageKind::General, m.StageType[stage]);
            ASSERT_NE(cw, nullptr);
            cw->Load();
            shows(cw->btnFilterActive, m.StageActive[stage]);
            EXPECT_EQ(cw->btnFilterActive->isEnabled(), !c.processingOff);
            // Only adaptive panels have an adapt button, so stage 1, a lowpass, takes the else
            // branch.
            if (auto* adaptive = qobject_cast<panels::AdaptivePanel*>(cw.get())) {
                shows(adaptive->btnAdapt, m.StageAdapt[stage]);
                EXPECT_EQ(adaptive->btnAdapt->isEnabled(), c.processingOff);
            } else {
                EXPECT_EQ(stage, 1) << "stages 2 and 3 are adaptive";
            }
            cw->Unload();
        }
        panels::CurrentSlot(panels::SlotKind::Equaliser) = 1;
        std::unique_ptr<panels::ConfigWindow> eq = master::NewConfigWindow(master::StageKind::Equalizer, m.EqType[1]);
        ASSERT_NE(eq, nullptr);
        eq->Load();
        shows(eq->btnFilterActive, m.EqActive[1]);
        eq->Unload();

        // The high-pass and AGC dialogs are made and loaded on their own, and their buttons are
        // found by object name.
        master::IHPFSetup inputHpf;
        inputHpf.Load();
        shows(inputHpf.findChild<common::GraphicButton*>("btnActive"), m.InputHpfOn);
        master::OHPFSetup outputHpf;
        outputHpf.Load();
        shows(outputHpf.findChild<common::GraphicButton*>("btnActive"), m.OutputHpfOn);
        master::AGCSetup agc;
        agc.Load();
        shows(agc.findChild<common::GraphicButton*>("btnAgc"), m.AgcOn);

        std::string report;
        // The report must call stages 1 and 3 active and stage 2 inactive, as shapeSetup left
        // them, with the equaliser and broadband filter active.
        analysis::BuildCurrentSetupReport(w, report);
        for (const char* line : {"Filter 1 Status: Filter Active", "Filter 2 Status: Filter Inactive",
                                 "Filter 3 Status: Filter Active", "Equalizer Status: Equalizer Active",
                                 "Filter Status: Broadband Filter Active"})
            EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    }
}

} // namespace menustest
