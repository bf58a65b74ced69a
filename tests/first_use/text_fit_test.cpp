// Every text of every window can be read whole at the window's real font: the main window in
// each input mode with the channels swapped, every configuration window the type table opens,
// the firmware update, objects and splash windows. Screenshots go into the build tree.
#include "main/main_fixture.h"

#include "analysis/frm_coeff_disp.h"
#include "analysis/report/chk_printer_form.h"
#include "analysis/spec_disp.h"
#include "common/widgets/frm_debug.h"
#include "device/window/frm_firmware_upload.h"
#include "main/aux_ctl.h"
#include "main/config_windows.h"
#include "main/description.h"
#include "main/frm_splash.h"
#include "main/frm_working_folder.h"
#include "main/fs_adjust.h"
#include "main/help_viewer.h"
#include "main/section_dialogs.h"
#include "main/section_setup.h"
#include "settings/dialogs/mem_select.h"
#include "settings/dialogs/setup_dialogs.h"
#include "support/test_support.h"
#include "support/text_fit.h"
#include "support/event_wait.h"

#include <QDir>
#include <functional>
#include <QPushButton>
#include <QTest>
#include <set>

namespace {

using master::StageKind;

// Puts each problem on its own indented line after the window name in a failure message; no
// problems give an empty string.
std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines)
        all += "\n  " + l;
    return all;
}

QString screenshotDir()
{
    // mkpath also succeeds when the folder already exists, so calling it for every screenshot is
    // harmless.
    const QString dir = QString::fromStdString((testsupport::buildBinDir() / "screenshots").string());
    QDir().mkpath(dir);
    return dir;
}

// The window must be shown and exposed before grab() and the text check, so its layout and
// geometry are final; the ASSERT inside this helper only leaves the helper, and the calling test
// goes on.
void expectTextsFit(QWidget& window, const QString& shotName)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.grab().save(screenshotDir() + "/" + shotName + ".png"));
    const auto problems = testsupport::textFitProblems(&window);
    EXPECT_TRUE(problems.empty()) << shotName.toStdString() << ":" << joined(problems);
}

class TextFit : public maintest::MainFixture {
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        // Set after the fixture's setup, so every measured font and frame uses the same style the
        // program runs with.
        QApplication::setStyle("Fusion"); // as the program
    }
};

TEST_F(TextFit, MainWindowInEveryInputModeWithTheChannelsSwapped)
{
    // A path that does not exist, so the program starts without a unit and shows its offline
    // texts.
    mapCom1("/nonexistent/brimvalex-tty");
    master::MasterControl& w = start();
    struct Case {
        int16_t mode;
        const char* name;
    };
    // Each case sets the channel mode with the channels swapped and 6 filters, then re-runs the
    // configuration and the icon timer directly before measuring; the screenshot name records mode
    // and swap.
    const Case cases[] = {
        {settings::cmMono, "Mono"},
        {settings::cmStereoLinked, "StereoLinked"},
        {settings::cmStereoIndependent, "StereoIndependent"},
    };
    for (const Case& c : cases) {
        settings::ConfigModel& m = settings::Model();
        m.ChannelConfig = c.mode;
        m.ChannelSwap = 1;
        m.NumFilters = 6;
        config::ConfigureDevice(true);
        w.tmrIcon_Timer();
        expectTextsFit(w, QString("MasterControl_") + c.name + "_Swap");
    }
}

TEST_F(TextFit, LinkStatusTextInEveryState)
{
    mapCom1("/nonexistent/brimvalex-tty");
    master::MasterControl& w = start();
    // The longest texts the status box takes: the fastest rate and a closed port.
    for (int16_t baud : {int16_t{4}, int16_t{0}}) {
        settings::Model().BaudIndex = baud;
        for (const char* tag : {"1", "2"}) {
            // Each of the two baud indices is tried with tags "1" and "2", four combinations,
            // measured on the already shown main window without screenshots.
            w.setIconTag(tag);
            w.tmrIcon_Timer();
            const auto problems = testsupport::textFitProblems(&w);
            EXPECT_TRUE(problems.empty()) << "baud " << baud << " tag " << tag << ":" << joined(problems);
        }
    }
}

TEST_F(TextFit, EveryConfigurationWindowOfTheTypeTable)
{
    mapCom1("/nonexistent/brimvalex-tty");
    master::MasterControl& w = start();
    master::ConfigWindows windows(w);
    struct Kind {
        StageKind kind;
        int16_t types;
    };
    // Type counts per kind: 17 + 4 + 3 = 24 types are tried in all.
    const Kind kinds[] = {{StageKind::General, 17}, {StageKind::Equalizer, 4}, {StageKind::Broadband, 3}};
    std::set<QString> seen;
    for (const Kind& k : kinds) {
        for (int16_t type = 0; type < k.types; ++type) {
            std::unique_ptr<panels::ConfigWindow> made = master::NewConfigWindow(k.kind, type);
            // A kind and type with no window give null; a type whose window has a name already
            // seen is skipped, so a window shared by several types is checked once.
            if (!made || !seen.insert(made->objectName()).second)
                continue;
            // The QPointer turns null when the window deletes itself, which is what the wait below
            // polls for.
            QPointer<panels::ConfigWindow> window = made.release(); // a shown window deletes itself after its unload
            window->Load();
            expectTextsFit(*window, "panel_" + window->objectName() + "_texts");
            window->Unload();
            // ASSERT ends the test if a window is never deleted, instead of leaking it into the
            // next type.
            ASSERT_TRUE(testsupport::waitUntil([&] { return window.isNull(); }));
        }
    }
    // At least 4 distinct windows must have been checked.
    EXPECT_GE(seen.size(), 4u);
}

// The dialogs of the menus and of the input and output sections, the dialogs the stage windows
// open, and both display windows. A dialog of fixed size asks for no maximise button.
TEST_F(TextFit, EveryDialogAndBothDisplayWindows)
{
    mapCom1("/nonexistent/brimvalex-tty");
    master::MasterControl& w = start();
    settings::ConfigModel& m = settings::Model();
    using Make = std::function<std::unique_ptr<QWidget>()>;
    struct Case {
        const char* name;
        Make make;
    };
    // Captures mode and stages by value and the model and window by reference; the model is set
    // only when the case builds its window, just before the AuxCtl is constructed, so each case
    // sees its own mode.
    auto auxCtl = [&](int16_t mode, int16_t stages) -> Make {
        return [&, mode, stages] {
            m.ChannelConfig = mode;
            m.NumFilters = stages;
            return std::make_unique<master::AuxCtl>(&w);
        };
    };
    // Each section case passes its own dialog kind to NewSectionDialog.
    auto section = [&](master::SectionDialog which) -> Make {
        return [&, which] { return master::NewSectionDialog(which, &w); };
    };
    const Case cases[] = {
        {"StoSet", [&] { return std::make_unique<settings::dialogs::StoSet>(&w); }},
        {"RecSet", [&] { return std::make_unique<settings::dialogs::RecSet>(&w); }},
        {"MemSelect", [&] { return std::make_unique<settings::dialogs::MemSelect>(&w, settings::CurrentSlots{}); }},
        {"Description", [&] { return std::make_unique<master::Description>(&w); }},
        {"FrmWorkingFolder", [&] { return std::make_unique<master::FrmWorkingFolder>(&w); }},
        {"AuxCtl_Mono", auxCtl(settings::cmMono, 6)},
        {"AuxCtl", auxCtl(settings::cmStereoLinked, 6)},
        {"LimiterSetup", section(master::SectionDialog::Limiter)},
        {"IHPFSetup", section(master::SectionDialog::InputHpf)},
        {"OHPFSetup", section(master::SectionDialog::OutputHpf)},
        {"AGCSetup", section(master::SectionDialog::Agc)},
        {"FSAdjust", [&] { return std::make_unique<master::FSAdjust>(&w); }},
        {"ChkPrinterForm",
         [&] {
             auto form = std::make_unique<analysis::ChkPrinterForm>(w);
             form->Form_Load();
             return form;
         }},
        {"HelpViewer", [&] { return std::make_unique<master::HelpViewer>(); }},
        {"SpecDisp", [&] { return std::make_unique<analysis::SpecDisp>(w); }},
        {"FrmCoeffDisp", [&] { return std::make_unique<analysis::FrmCoeffDisp>(w); }},
    };
    for (const Case& c : cases) {
        // Windows are built one at a time when their case runs, and the unique_ptr deletes each
        // one at the end of its iteration.
        std::unique_ptr<QWidget> window = c.make();
        expectTextsFit(*window, c.name);
        // Equal minimum and maximum sizes mean a fixed-size window, which must not carry the
        // maximise hint.
        if (window->minimumSize() == window->maximumSize())
            EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint) << c.name;
        window->hide();
    }
}

TEST_F(TextFit, FirmwareUpdateObjectsAndSplashWindows)
{
    // These three windows are built without starting the main window or mapping a port.
    device::FrmFirmwareUpload firmware(1);
    expectTextsFit(firmware, "FrmFirmwareUpload");
    common::FrmDebug objects;
    expectTextsFit(objects, "FrmDebug");
    master::FrmSplash splash;
    expectTextsFit(splash, "FrmSplash");
}

// The checker itself finds a cut text and two texts on top of each other.
TEST(TextFitChecker, FindsACutTextAndAnOverlap)
{
    QWidget window;
    window.resize(300, 100);
    // A 40 px label cannot hold this caption, which gives the cut problem.
    auto* cut = new QLabel("A caption far too long for its label", &window);
    cut->setObjectName("cut");
    cut->setGeometry(0, 0, 40, 20);
    auto* first = new QLabel("First", &window);
    first->setObjectName("first");
    first->setGeometry(0, 40, 100, 20);
    auto* second = new QLabel("Second", &window);
    second->setObjectName("second");
    // second starts 10 px right of and 5 rows below first, so the two 20 px high labels share rows
    // 45 to 60: the overlap problem.
    second->setGeometry(10, 45, 100, 20);
    const auto problems = testsupport::textFitProblems(&window);
    ASSERT_EQ(problems.size(), 2u) << joined(problems);
    EXPECT_NE(problems[0].find("cut"), std::string::npos);
    EXPECT_NE(problems[1].find("overlaps"), std::string::npos);
    // Moving second to y 70 puts it below first, which ends at y 60, and widening cut to 300 px
    // clears both problems.
    second->move(10, 70);
    cut->resize(300, 20);
    EXPECT_TRUE(testsupport::textFitProblems(&window).empty());
}

// A label wide enough itself but cut by the frame around it, and two labels of different frames
// on top of each other.
TEST(TextFitChecker, FindsATextCutByItsFrameAndAnOverlapAcrossFrames)
{
    QWidget window;
    window.resize(300, 100);
    auto* left = new QWidget(&window);
    left->setObjectName("left");
    left->setGeometry(0, 0, 60, 50);
    auto* inside = new QLabel("milliseconds", left);
    inside->setObjectName("inside");
    // The label is 120 px wide, from 10 to 130, inside a frame only 60 px wide, so its frame cuts
    // it though the label itself is wide enough.
    inside->setGeometry(10, 10, 120, 20);
    auto* right = new QWidget(&window);
    right->setObjectName("right");
    right->setGeometry(100, 0, 100, 100);
    auto* other = new QLabel("Input", right);
    other->setObjectName("other");
    other->setGeometry(0, 10, 60, 20);
    auto* lower = new QLabel("Threshold", &window);
    lower->setObjectName("lower");
    // lower spans x 95 to 195 and y 12 to 32 in the window; other spans x 100 to 160 and y 10 to
    // 30, so the two overlap though they have different parents.
    lower->setGeometry(95, 12, 100, 20);
    const auto problems = testsupport::textFitProblems(&window);
    ASSERT_EQ(problems.size(), 2u) << joined(problems);
    EXPECT_EQ(problems[0], "left/inside \"milliseconds\" is cut by left");
    EXPECT_NE(problems[1].find("overlaps"), std::string::npos);
    // At 140 px the frame now holds the label's right edge at 130, and lower at y 60 lies below
    // other's rows 10 to 30.
    left->resize(140, 50);
    lower->move(95, 60);
    EXPECT_TRUE(testsupport::textFitProblems(&window).empty()) << joined(testsupport::textFitProblems(&window));
}

} // namespace
