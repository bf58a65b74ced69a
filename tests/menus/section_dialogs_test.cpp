// The dialogs of the input and output sections: load corrections, the Link frame, the on/off
// buttons, the cutoff entry rules, the values on the wire and the captions the report reads.
#include "menus_fixture.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/send_config.h"
#include "main/agc_setup.h"
#include "main/aux_ctl.h"
#include "main/fs_adjust.h"
#include "main/hpf_setup.h"
#include "main/limiter_setup.h"
#include "main/section_dialogs.h"
#include "main/session_end.h"
#include "settings/setup_file.h"
#include "support/event_wait.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QSessionManager>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <filesystem>

namespace menustest {
namespace {

using master::AGCSetup;
using master::IHPFSetup;
using master::LimiterSetup;
using master::MasterControl;
using master::OHPFSetup;

std::string selected(QButtonGroup* group)
{
    QAbstractButton* b = group->checkedButton();
    return b ? b->text().toStdString() : "";
}

TEST_F(Menus, SectionDialogsCorrectStoredValuesOutOfRangeAtLoad)
{
    struct Case {
        int16_t threshold, release, linked;       // limiter, stored
        std::string threshold_, release_, linked_; // shown
        int16_t thresholdAfter, releaseAfter, linkedAfter;
    };
    const Case limiter[] = {
        {7, 1, 1, "-6dB", "0.250 seconds", "Linked", 0, 1, 1},
        {3, -1, 5, "-15dB", "0.125 seconds", "Independent", 3, 0, 0},
        {2, 3, 0, "-12dB", "1.0 seconds", "Independent", 2, 3, 0},
    };
    for (const Case& c : limiter) {
        SCOPED_TRACE(c.threshold);
        m.LimiterThreshold = c.threshold;
        m.LimiterRelease = c.release;
        m.LimiterLinked = c.linked;
        config::RefreshCountdown() = 0;
        LimiterSetup d;
        d.Load();
        EXPECT_EQ(selected(d.optThreshold), c.threshold_);
        EXPECT_EQ(selected(d.optRelease), c.release_);
        EXPECT_EQ(selected(d.optLinked), c.linked_);
        EXPECT_EQ(m.LimiterThreshold, c.thresholdAfter);
        EXPECT_EQ(m.LimiterRelease, c.releaseAfter);
        EXPECT_EQ(m.LimiterLinked, c.linkedAfter);
        EXPECT_EQ(config::RefreshCountdown(), 0);  // selecting at Load is no edit
    }
    const Case agc[] = {
        {0, 2, 1, "5dB", "100 milliseconds", "Linked", 0, 2, 1},
        {6, 3, 0, "35dB", "50 milliseconds", "Independent", 6, 3, 0},
        {9, 4, -2, "5dB", "400 milliseconds", "Independent", 0, 0, 0},
    };
    for (const Case& c : agc) {
        SCOPED_TRACE(c.threshold);
        m.AgcMaxGain = c.threshold;
        m.AgcRelease = c.release;
        m.AgcLinked = c.linked;
        AGCSetup d;
        d.Load();
        EXPECT_EQ(selected(d.optGain), c.threshold_);
        EXPECT_EQ(selected(d.optRelease), c.release_);
        EXPECT_EQ(selected(d.optLinked), c.linked_);
        EXPECT_EQ(m.AgcMaxGain, c.thresholdAfter);
        EXPECT_EQ(m.AgcRelease, c.releaseAfter);
        EXPECT_EQ(m.AgcLinked, c.linkedAfter);
    }
}

TEST_F(Menus, HiddenInstancesGiveTheReportItsCaptions)
{
    m.LimiterRelease = 1;
    m.AgcRelease = 2;
    LimiterSetup limiter;
    limiter.Load();
    AGCSetup agc;
    agc.Load();
    EXPECT_EQ(limiter.findChild<QRadioButton*>("optRelease(1)")->text(), "0.250 seconds");
    EXPECT_TRUE(limiter.findChild<QRadioButton*>("optRelease(1)")->isChecked());
    EXPECT_EQ(agc.findChild<QRadioButton*>("optRelease(2)")->text(), "100 milliseconds");
    EXPECT_TRUE(agc.findChild<QRadioButton*>("optRelease(2)")->isChecked());
    EXPECT_FALSE(limiter.isVisible());
}

TEST_F(Menus, LinkFrameIsShownOnlyInStereo)
{
    for (int16_t mode : {settings::cmMono, settings::cmStereoLinked, settings::cmStereoIndependent}) {
        SCOPED_TRACE(mode);
        m.ChannelConfig = mode;
        LimiterSetup limiter;
        limiter.Load();
        AGCSetup agc;
        agc.Load();
        EXPECT_EQ(limiter.fraLinkMode->isHidden(), mode == settings::cmMono);
        EXPECT_EQ(agc.fraLinkMode->isHidden(), mode == settings::cmMono);
    }
}

TEST_F(Menus, ConfigButtonsOpenTheirDialogsAndOnOffButtonsSwitchTheSection)
{
    MasterControl& w = startOffline();
    master::Hooks().openSectionDialog = master::OpenSectionDialog;
    struct Case {
        common::GraphicButton* config;
        common::GraphicButton* mainButton;
        const char* title;
        const char* onOff;
        int16_t* on;
    };
    const Case cases[] = {
        {w.btnLimiterConfig, w.btnLimiter, "Limiter Config", "btnLimiter", &m.LimiterOn},
        {w.btnIhpfConfig, w.btnIhpf, "Input HPF Config", "btnActive", &m.InputHpfOn},
        {w.btnOhpfConfig, w.btnOhpf, "Output HPF Config", "btnActive", &m.OutputHpfOn},
        {w.btnAgcConfig, w.btnAgc, "AGC Config", "btnAgc", &m.AgcOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const int16_t before = *c.on;
        QString title;
        int32_t mirroredAtLoad = -1;
        onModal<master::SectionSetup>([&](master::SectionSetup& d) {
            title = d.windowTitle();
            auto* onOff = d.findChild<common::GraphicButton*>(c.onOff);
            mirroredAtLoad = onOff->Value();
            QTest::mouseClick(onOff, Qt::LeftButton);
            EXPECT_EQ(onOff->Value(), c.mainButton->Value());
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        const int32_t mainBefore = c.mainButton->Value();
        c.config->Click();
        EXPECT_EQ(title.toStdString(), c.title);
        EXPECT_EQ(mirroredAtLoad, mainBefore);
        EXPECT_NE(c.mainButton->Value(), mainBefore);
        EXPECT_NE(*c.on, before);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(Menus, CutoffEntryIsRoundedToTensAndClamped)
{
    IHPFSetup d;
    d.Load();
    struct Case {
        const char* entry;
        int16_t stored;
        const char* shown;  // a blank in the sign's place
        int countdown;      // 0: nothing to send
    };
    // Text that is no number leaves the cutoff as it was; a number is clamped.
    const Case cases[] = {
        {"245", 240, " 240", 5},  {"255", 260, " 260", 5}, {"250", 250, " 250", 5}, {"99", 100, " 100", 5},
        {"600", 500, " 500", 5},  {"abc", 300, " 300", 0}, {"", 300, " 300", 0},    {"7000", 500, " 500", 5},
        {" 330", 330, " 330", 5}, {"-40", 100, " 100", 5}, {"2o0", 300, " 300", 0}, {"nan", 300, " 300", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        m.InputHpfCutoff = 300;
        d.sldrCutoff->setPosition(300);
        config::RefreshCountdown() = 0;
        d.txtCutoff->setText(c.entry);
        d.txtCutoff->setModified(true);
        d.txtCutoff->commitEdit();
        EXPECT_EQ(m.InputHpfCutoff, c.stored);
        EXPECT_EQ(d.txtCutoff->text().toStdString(), c.shown);
        EXPECT_EQ(config::RefreshCountdown(), c.countdown);
    }
    // The slider's own positions round the same way, ties to the even tens digit.
    for (auto [position, stored] : {std::pair{145.0, 140}, {155.0, 160}, {333.0, 330}}) {
        d.sldrCutoff->setPosition(position);
        EXPECT_EQ(m.InputHpfCutoff, stored);
    }
}

TEST_F(Menus, CutoffDialogsLoadTheirOwnCutoff)
{
    struct Case {
        int16_t stored;
        int16_t after;
        const char* box;
    };
    const Case cases[] = {{200, 200, " 200"}, {255, 260, " 260"}, {100, 100, " 100"}, {30, 100, " 100"},
                          {32767, 500, " 500"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        m.InputHpfCutoff = 150;
        m.OutputHpfCutoff = c.stored;
        OHPFSetup d;
        d.Load();
        EXPECT_EQ(m.OutputHpfCutoff, c.after);
        EXPECT_EQ(d.txtCutoff->text().toStdString(), c.box);
        EXPECT_EQ(d.sldrCutoff->Position(), c.after);
        EXPECT_EQ(m.InputHpfCutoff, 150);
    }
}

TEST_F(Menus, SectionValuesReachTheUnitAtTheNextTick)
{
    MasterControl& w = startConnected();
    master::Hooks().openSectionDialog = master::OpenSectionDialog;
    m.ChannelConfig = settings::cmStereoIndependent;  // the Link frames show
    m.ProcEnabled = 1;
    m.LimiterOn = 1;
    m.LimiterThreshold = 0;
    m.LimiterRelease = 0;
    m.LimiterLinked = 0;
    m.AgcOn = 1;
    m.AgcMaxGain = 0;
    m.AgcRelease = 0;
    m.AgcLinked = 0;
    config::RefreshCountdown() = 5;  // the unit takes these first
    settleTicks();
    unit->clearTrace();

    onModal<master::SectionSetup>([](master::SectionSetup& d) {
        auto& hpf = static_cast<IHPFSetup&>(d);
        hpf.txtCutoff->setText("420");
        emit hpf.txtCutoff->commit();
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    w.btnIhpfConfig->Click();
    onModal<master::SectionSetup>([](master::SectionSetup& d) {
        auto& limiter = static_cast<LimiterSetup&>(d);
        QTest::mouseClick(limiter.optThreshold->button(2), Qt::LeftButton);  // -12dB
        QTest::mouseClick(limiter.optRelease->button(3), Qt::LeftButton);    // 1.0 seconds
        QTest::mouseClick(limiter.optLinked->button(1), Qt::LeftButton);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    w.btnLimiterConfig->Click();
    onModal<master::SectionSetup>([](master::SectionSetup& d) {
        auto& agc = static_cast<AGCSetup&>(d);
        QTest::mouseClick(agc.optGain->button(5), Qt::LeftButton);     // 30dB
        QTest::mouseClick(agc.optRelease->button(2), Qt::LeftButton);  // 100 milliseconds
        QTest::mouseClick(agc.optLinked->button(1), Qt::LeftButton);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    w.btnAgcConfig->Click();
    EXPECT_EQ(m.InputHpfCutoff, 420);
    // The next tick sends them (the poll timer may have ticked while the dialogs were open).
    settleTicks();
    const std::vector<std::string> frames = received();
    const std::vector<std::string> expected = {
        "17:420",
        // Limiter: on, linked, release bits 3 - 3, switches idle 0xFFF; threshold -12 dB.
        "4:" + std::to_string(0x8000 | 0x4000 | 0 << 12 | 0xFFF), "8:5193",
        // AGC: the 30 dB code; on, linked, release 2, and the gain code again.
        "20:130", "19:" + std::to_string(0x8000 | 0x4000 | 2 << 12 | 130)};
    for (const std::string& frame : expected)
        EXPECT_TRUE(sent(frames, frame)) << frame << " in " << ::testing::PrintToString(frames);
}

// A slip of the keyboard in a cutoff box ("2o0" for 200) restores the box at Enter or Tab and
// sends nothing; a number beside it still goes out once.
TEST_F(Menus, ACutoffTypedWithASlipRestoresTheBoxAndSendsNothing)
{
    MasterControl& w = startConnected();
    master::Hooks().openSectionDialog = master::OpenSectionDialog;
    m.InputHpfCutoff = 300;
    m.OutputHpfCutoff = 300;
    config::RefreshCountdown() = 5;
    settleTicks();
    struct Case {
        common::GraphicButton* config;
        int16_t* cutoff;
        int command;
        const char* typed;
        Qt::Key leave;
        int16_t stored;
        const char* shown;
    };
    const Case cases[] = {
        {w.btnIhpfConfig, &m.InputHpfCutoff, 17, "2o0", Qt::Key_Return, 300, " 300"},
        {w.btnOhpfConfig, &m.OutputHpfCutoff, 18, "2o0", Qt::Key_Tab, 300, " 300"},
        {w.btnIhpfConfig, &m.InputHpfCutoff, 17, "4OO", Qt::Key_Tab, 300, " 300"},
        {w.btnOhpfConfig, &m.OutputHpfCutoff, 18, "200", Qt::Key_Return, 200, " 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.command));
        unit->clearTrace();
        std::string shown;
        onModal<master::SectionSetup>([&](master::SectionSetup& d) {
            auto& hpf = static_cast<master::HpfSetup&>(d);
            hpf.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&hpf));
            hpf.txtCutoff->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(hpf.txtCutoff, c.typed);  // over the selected text
            QTest::keyClick(QApplication::focusWidget(), c.leave);
            shown = hpf.txtCutoff->text().toStdString();
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        c.config->Click();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(*c.cutoff, c.stored);
        settleTicks();
        const std::vector<std::string> frames = received();
        const auto cutoffFrames = std::count_if(frames.begin(), frames.end(), [&](const std::string& f) {
            return f.rfind(std::to_string(c.command) + ":", 0) == 0;
        });
        EXPECT_EQ(cutoffFrames, c.stored == 300 ? 0 : 1) << ::testing::PrintToString(frames);
    }
}

// Limiter Config and AGC Config open with the first frame's chosen option focused: an arrow key
// at once chooses the next one, and the unit gets it.
TEST_F(Menus, OptionDialogsOpenWithTheirFirstChoiceFocused)
{
    MasterControl& w = startConnected();
    master::Hooks().openSectionDialog = master::OpenSectionDialog;
    m.ProcEnabled = 1;
    m.LimiterOn = 1;
    m.LimiterThreshold = 1;  // -9dB
    m.AgcOn = 1;
    m.AgcMaxGain = 4;  // 25dB, the top of the second column
    config::RefreshCountdown() = 5;
    settleTicks();
    struct Case {
        common::GraphicButton* config;
        const char* focused;
        Qt::Key key;
        int16_t* value;
        int16_t after;
        std::string frame;  // the threshold or gain command with its new code
    };
    // -12dB: the threshold word 8:5193; 30dB: the gain code 20:130.
    const Case cases[] = {
        {w.btnLimiterConfig, "optThreshold(1)", Qt::Key_Down, &m.LimiterThreshold, 2, "8:5193"},
        {w.btnAgcConfig, "optGain(4)", Qt::Key_Down, &m.AgcMaxGain, 5, "20:130"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focused);
        unit->clearTrace();
        std::string focused;
        onModal<master::SectionSetup>([&](master::SectionSetup& d) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            QWidget* f = QApplication::focusWidget();
            focused = f ? f->objectName().toStdString() : "";
            if (f)
                QTest::keyClick(f, c.key);
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        c.config->Click();
        EXPECT_EQ(focused, c.focused);
        EXPECT_EQ(*c.value, c.after);
        settleTicks();
        const std::vector<std::string> frames = received();
        EXPECT_TRUE(sent(frames, c.frame)) << ::testing::PrintToString(frames);
    }
}

// Each option frame of Limiter Config and AGC Config is one Tab stop, at its chosen option: Tab
// from the first frame's choice lands on the next frame's choice, where one arrow key chooses, and
// Shift+Tab back from the on/off button lands on the Link frame's new choice. Tab landed on the
// frame's first-made option: AGC Release at 100 ms took three Up presses to reach 50 ms, and in
// the Limiter's Link frame Up did nothing.
TEST_F(Menus, TabIntoEachOptionFrameLandsOnItsChoice)
{
    MasterControl& w = startOffline();
    master::Hooks().openSectionDialog = master::OpenSectionDialog;
    struct Case {
        common::GraphicButton* config;
        int tabs;             // Tab presses from the option focused at the opening
        const char* focused;  // then
        int16_t* value;
        int16_t after;        // one Up press later
    };
    // The chosen options are none of their frames' first-made ones. The AGC gains run 0..3 down
    // the left column and 4..6 down the right; its releases run 3..0 from the top.
    const auto choose = [this] {
        m.ChannelConfig = settings::cmStereoIndependent;
        m.LimiterThreshold = 2;
        m.LimiterRelease = 2;
        m.LimiterLinked = 1;
        m.AgcMaxGain = 5;
        m.AgcRelease = 2;
        m.AgcLinked = 1;
    };
    const Case cases[] = {
        {w.btnLimiterConfig, 0, "optThreshold(2)", &m.LimiterThreshold, 1},
        {w.btnLimiterConfig, 1, "optRelease(2)", &m.LimiterRelease, 1},
        {w.btnLimiterConfig, 2, "optLinked(1)", &m.LimiterLinked, 0},
        {w.btnAgcConfig, 0, "optGain(5)", &m.AgcMaxGain, 4},
        {w.btnAgcConfig, 1, "optRelease(2)", &m.AgcRelease, 3},
        {w.btnAgcConfig, 2, "optLinked(1)", &m.AgcLinked, 0},
    };
    const auto focusName = [] {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName().toStdString() : std::string("(none)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focused) + " after " + std::to_string(c.tabs) + " Tab");
        choose();
        std::string focused, chosen, back;
        onModal<master::SectionSetup>([&](master::SectionSetup& d) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            for (int i = 0; i < c.tabs; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            focused = focusName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            chosen = focusName();
            // Out of the frames to the on/off button, and back.
            for (int i = c.tabs; i < 3; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            for (int i = c.tabs; i < 3; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            back = focusName();
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        c.config->Click();
        EXPECT_EQ(focused, c.focused);
        EXPECT_EQ(*c.value, c.after);
        const std::string chosenName = std::string(c.focused).substr(0, std::string(c.focused).find('(')) + "(" +
                                       std::to_string(c.after) + ")";
        EXPECT_EQ(chosen, chosenName);
        EXPECT_EQ(back, chosenName);
    }
}

// In the cutoff dialogs too, Enter leaves the stored cutoff selected: "7" typed next replaces it.
TEST_F(Menus, EnterLeavesTheCutoffSelectedForTheNext)
{
    MasterControl& w = startOffline();
    master::Hooks().openSectionDialog = master::OpenSectionDialog;
    m.InputHpfCutoff = 300;
    std::string shown, next;
    onModal<master::SectionSetup>([&](master::SectionSetup& d) {
        auto& hpf = static_cast<master::HpfSetup&>(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&hpf));
        QTest::mouseClick(hpf.txtCutoff, Qt::LeftButton);
        QTest::keyClicks(hpf.txtCutoff, "245");
        QTest::keyClick(hpf.txtCutoff, Qt::Key_Return);
        shown = hpf.txtCutoff->text().toStdString();
        QTest::keyClick(hpf.txtCutoff, '7');
        next = hpf.txtCutoff->text().toStdString();
        QTest::keyClick(hpf.txtCutoff, Qt::Key_Escape);
    });
    w.btnIhpfConfig->Click();
    EXPECT_EQ(shown, " 240");
    EXPECT_EQ(next, "7");
}

// Limiter and AGC set to Independent in Stereo Independent, then Mono, then Stereo Independent
// again: Mono runs both linked while the choice stays stored (also in a setup saved in Mono), and
// back in stereo the unit and the dialogs have Independent again. The words with the limiter and
// the AGC on, the shortest release (limiter bits 13..12 = 3 - 0), the 5 dB gain code 2303:
// limiter 0xBFFF unlinked, 0xFFFF linked; AGC 0x88FF unlinked, 0xC8FF linked.
TEST_F(Menus, MonoRunsTheLinksLinkedAndKeepsTheStereoChoice)
{
    MasterControl& w = startConnected();
    master::Hooks().openSectionDialog = master::OpenSectionDialog;
    m.ProcEnabled = 1;
    m.LimiterOn = 1;
    m.LimiterRelease = 0;
    m.AgcOn = 1;
    m.AgcRelease = 0;
    m.AgcMaxGain = 0;
    m.LimiterLinked = 1;
    m.AgcLinked = 1;
    w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
    settleTicks();
    ASSERT_EQ(m.ChannelConfig, settings::cmStereoIndependent);
    received();
    auto last = [](const std::vector<std::string>& frames, int command) {
        std::string found = "none";
        for (const std::string& f : frames)
            if (f.rfind(std::to_string(command) + ":", 0) == 0)
                found = f;
        return found;
    };
    auto chooseLink = [&](common::GraphicButton* config, int option, const char* expectedShown) {
        std::string before;
        onModal<master::SectionSetup>([&](master::SectionSetup& d) {
            QButtonGroup* links = d.findChild<QGroupBox*>("fraLinkMode")->findChild<QButtonGroup*>();
            EXPECT_FALSE(d.findChild<QGroupBox*>("fraLinkMode")->isHidden());
            before = selected(links);
            if (option >= 0)
                QTest::mouseClick(links->button(option), Qt::LeftButton);
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        config->Click();
        EXPECT_EQ(before, expectedShown);
    };
    chooseLink(w.btnLimiterConfig, 0, "Linked");
    chooseLink(w.btnAgcConfig, 0, "Linked");
    settleTicks();
    std::vector<std::string> frames = received();
    EXPECT_EQ(last(frames, 4), "4:" + std::to_string(0xBFFF));
    EXPECT_EQ(last(frames, 19), "19:" + std::to_string(0x88FF));

    w.cmbConfig->setCurrentIndex(settings::cmMono);
    settleTicks();
    frames = received();
    EXPECT_EQ(last(frames, 4), "4:" + std::to_string(0xFFFF));
    EXPECT_EQ(last(frames, 19), "19:" + std::to_string(0xC8FF));
    EXPECT_EQ(m.LimiterLinked, 0);
    EXPECT_EQ(m.AgcLinked, 0);
    testsupport::TempDir folder;
    const std::string setup = (folder / "mono.jvx").string();
    ASSERT_TRUE(settings::SaveSetupFile(setup, 0));
    auto saved = std::make_unique<settings::ConfigModel>();
    ASSERT_TRUE(settings::LoadSetupFile(*saved, config::DspLimits{}, setup, 1, 0));
    EXPECT_EQ(saved->ChannelConfig, settings::cmMono);
    EXPECT_EQ(saved->LimiterLinked, 0);
    EXPECT_EQ(saved->AgcLinked, 0);

    w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
    settleTicks();
    frames = received();
    EXPECT_EQ(last(frames, 4), "4:" + std::to_string(0xBFFF));
    EXPECT_EQ(last(frames, 19), "19:" + std::to_string(0x88FF));
    chooseLink(w.btnLimiterConfig, -1, "Independent");
    chooseLink(w.btnAgcConfig, -1, "Independent");
}

// The cutoff is stored in whole tens: from 200 Hz every arrow press moves it 10 Hz and a page key
// 50 Hz, in both dialogs; the box shows each step and the next tick sends it, once. A pointer that
// a drag left between two tens (205 shows 200, a tie to the even tens digit; 246 shows 250) steps
// from the cutoff the box shows.
TEST_F(Menus, EachCutoffKeyPressMovesTheStoredCutoff)
{
    MasterControl& w = startConnected();
    master::Hooks().openSectionDialog = master::OpenSectionDialog;
    m.InputHpfCutoff = 200;
    m.OutputHpfCutoff = 200;
    config::RefreshCountdown() = 5;
    settleTicks();
    struct Dialog {
        const char* what;
        common::GraphicButton* config;
        int16_t* cutoff;
        int command;
    };
    const Dialog dialogs[] = {
        {"Input HPF", w.btnIhpfConfig, &m.InputHpfCutoff, 17},
        {"Output HPF", w.btnOhpfConfig, &m.OutputHpfCutoff, 18},
    };
    struct Press {
        double draggedTo;  // where a drag left the pointer first, or 0
        Qt::Key key;
        int16_t cutoff;
    };
    const Press presses[] = {
        {0, Qt::Key_Right, 210},    {0, Qt::Key_Right, 220},   {0, Qt::Key_Right, 230},
        {0, Qt::Key_Left, 220},     {0, Qt::Key_Left, 210},    {0, Qt::Key_Left, 200},
        {0, Qt::Key_PageUp, 250},   {0, Qt::Key_PageDown, 200}, {205, Qt::Key_Right, 210},
        {205, Qt::Key_PageUp, 250}, {246, Qt::Key_Left, 240},  {246, Qt::Key_PageDown, 200},
    };
    for (const Dialog& dialog : dialogs) {
        SCOPED_TRACE(dialog.what);
        unit->clearTrace();
        onModal<master::SectionSetup>([&](master::SectionSetup& d) {
            auto& hpf = static_cast<master::HpfSetup&>(d);
            hpf.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&hpf));
            const std::string prefix = std::to_string(dialog.command) + ":";
            for (const Press& p : presses) {
                SCOPED_TRACE(std::to_string(p.draggedTo) + ", key " + std::to_string(p.key));
                if (p.draggedTo != 0) {
                    hpf.sldrCutoff->setPosition(p.draggedTo);
                    settleTicks();
                    received();
                }
                hpf.sldrCutoff->setFocus(Qt::TabFocusReason);
                QTest::keyClick(hpf.sldrCutoff, p.key);
                EXPECT_EQ(hpf.txtCutoff->text().toStdString(), " " + std::to_string(p.cutoff));
                EXPECT_EQ(*dialog.cutoff, p.cutoff);
                settleTicks();
                std::vector<std::string> cutoffs;
                for (const std::string& frame : received())
                    if (frame.rfind(prefix, 0) == 0)
                        cutoffs.push_back(frame);
                EXPECT_EQ(cutoffs, std::vector<std::string>{prefix + std::to_string(p.cutoff)});
            }
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        dialog.config->Click();
        EXPECT_EQ(*dialog.cutoff, 200);
    }
}

enum class WayOut { ok, closeBox, escape, sessionSave };

// A cutoff typed without Enter, then the dialog left: every way out keeps it, as OK does. The
// desktop's session save, with the dialog still open, saves it too.
TEST_F(Menus, EveryWayOutOfTheCutoffDialogsKeepsATypedCutoff)
{
    MasterControl& w = startConnected();
    master::Hooks().openSectionDialog = master::OpenSectionDialog;
    auto* manager = qApp->findChild<QSessionManager*>();
    ASSERT_NE(manager, nullptr) << "no session management in this build of Qt";
    m.InputHpfCutoff = 200;
    m.OutputHpfCutoff = 200;
    config::RefreshCountdown() = 5;
    settleTicks();
    struct Case {
        const char* what;
        common::GraphicButton* config;
        int16_t* cutoff;
        int command;
        WayOut way;
        const char* typed;
        int16_t stored;  // whole tens, ties to the even tens digit
    };
    const Case cases[] = {
        {"Input HPF, OK", w.btnIhpfConfig, &m.InputHpfCutoff, 17, WayOut::ok, "310", 310},
        {"Input HPF, close box", w.btnIhpfConfig, &m.InputHpfCutoff, 17, WayOut::closeBox, "325", 320},
        {"Input HPF, Esc", w.btnIhpfConfig, &m.InputHpfCutoff, 17, WayOut::escape, "335", 340},
        {"Input HPF, session save", w.btnIhpfConfig, &m.InputHpfCutoff, 17, WayOut::sessionSave, "440", 440},
        {"Output HPF, OK", w.btnOhpfConfig, &m.OutputHpfCutoff, 18, WayOut::ok, "360", 360},
        {"Output HPF, close box", w.btnOhpfConfig, &m.OutputHpfCutoff, 18, WayOut::closeBox, "99", 100},
        {"Output HPF, Esc", w.btnOhpfConfig, &m.OutputHpfCutoff, 18, WayOut::escape, "480", 480},
        {"Output HPF, session save", w.btnOhpfConfig, &m.OutputHpfCutoff, 18, WayOut::sessionSave, "255", 260},
    };
    const std::filesystem::path settingsFile = common::programDataDir() / "brimvalex.set";
    {
        master::SessionEnd end(w, [] { return true; });
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const int16_t before = *c.cutoff;
            int16_t whileOpen = 0;
            std::unique_ptr<settings::ConfigModel> saved;
            unit->clearTrace();
            onModal<master::SectionSetup>([&](master::SectionSetup& d) {
                auto& hpf = static_cast<master::HpfSetup&>(d);
                hpf.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&hpf));
                hpf.txtCutoff->setFocus(Qt::TabFocusReason);
                hpf.txtCutoff->selectAll();
                QTest::keyClicks(hpf.txtCutoff, c.typed);
                whileOpen = *c.cutoff;
                switch (c.way) {
                case WayOut::ok: QTest::mouseClick(d.btnOK, Qt::LeftButton); break;
                case WayOut::closeBox: d.close(); break;
                case WayOut::escape: QTest::keyClick(hpf.txtCutoff, Qt::Key_Escape); break;
                case WayOut::sessionSave:
                    std::filesystem::remove(settingsFile);
                    emit qApp->commitDataRequest(*manager);
                    EXPECT_TRUE(d.isVisible());
                    saved = std::make_unique<settings::ConfigModel>();
                    EXPECT_TRUE(settings::LoadSetupFile(*saved, config::Limits(), settingsFile.string(), 0, 0));
                    QTest::mouseClick(d.btnOK, Qt::LeftButton);
                    break;
                }
            });
            c.config->Click();
            EXPECT_EQ(whileOpen, before) << "stored while typed";
            EXPECT_EQ(*c.cutoff, c.stored);
            if (saved) {
                EXPECT_EQ(c.command == 17 ? saved->InputHpfCutoff : saved->OutputHpfCutoff, c.stored);
            }
            settleTicks();
            const std::vector<std::string> frames = received();
            const std::string frame = std::to_string(c.command) + ":" + std::to_string(c.stored);
            EXPECT_EQ(std::count(frames.begin(), frames.end(), frame), 1) << ::testing::PrintToString(frames);
        }
    }
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(signal, SIG_DFL);
}

// The end of the session by a signal cancels an open cutoff dialog: the shut-down keeps the cutoff
// typed into it and saves it.
class CutoffAtSessionEnd : public Menus, public ::testing::WithParamInterface<master::SectionDialog> {};

TEST_P(CutoffAtSessionEnd, SignalKeepsTheTypedCutoff)
{
    MasterControl& w = startConnected();
    master::Hooks().openSectionDialog = master::OpenSectionDialog;
    const bool input = GetParam() == master::SectionDialog::InputHpf;
    int16_t& cutoff = input ? m.InputHpfCutoff : m.OutputHpfCutoff;
    cutoff = 200;
    w.show();
    std::signal(SIGTERM, SIG_DFL);  // whatever the test runner left
    bool rest = false;  // the main window closes only once the dialog's own loop has ended
    {
        master::SessionEnd end(w, [&] { return rest; });
        onModal<master::SectionSetup>([&](master::SectionSetup& d) {
            auto& hpf = static_cast<master::HpfSetup&>(d);
            hpf.txtCutoff->setFocus(Qt::TabFocusReason);
            hpf.txtCutoff->selectAll();
            QTest::keyClicks(hpf.txtCutoff, "470");
            std::raise(SIGTERM);
            EXPECT_TRUE(testsupport::waitUntil([&] { return !d.isVisible(); }));
        });
        (input ? w.btnIhpfConfig : w.btnOhpfConfig)->Click();
        rest = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.unloaded(); }, 10'000));
    }
    EXPECT_EQ(cutoff, 470);
    settings::ConfigModel saved;
    ASSERT_TRUE(settings::LoadSetupFile(saved, config::Limits(), (common::programDataDir() / "brimvalex.set").string(), 0, 0));
    EXPECT_EQ(input ? saved.InputHpfCutoff : saved.OutputHpfCutoff, 470);
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(signal, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(BothCutoffs, CutoffAtSessionEnd,
                         ::testing::Values(master::SectionDialog::InputHpf, master::SectionDialog::OutputHpf));

// Each dialog takes its final size before it centres, so its middle is the main window's.
TEST_F(Menus, SmallDialogsAreCentredOnTheMainWindow)
{
    m.ChannelConfig = settings::cmMono;  // the limiter and AGC dialogs lose their Link frame
    m.NumFilters = 3;
    MasterControl& w = startOffline();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QPoint middle = w.frameGeometry().center();
    std::vector<std::pair<std::string, QPoint>> placed;
    const auto note = [&](QDialog& d) {
        placed.emplace_back(d.objectName().toStdString(), d.frameGeometry().center());
    };
    for (master::SectionDialog which : {master::SectionDialog::Limiter, master::SectionDialog::InputHpf,
                                        master::SectionDialog::OutputHpf, master::SectionDialog::Agc}) {
        std::unique_ptr<master::SectionSetup> d = master::NewSectionDialog(which, &w);
        d->Load();
        note(*d);
    }
    {
        master::AuxCtl aux(&w);
        note(aux);
    }
    {
        master::State().CurrentStage = 1;
        master::FSAdjust adjust(&w);
        note(adjust);
    }
    ASSERT_EQ(placed.size(), 6u);
    for (const auto& [name, at] : placed) {
        EXPECT_LE(std::abs(at.x() - middle.x()), 1) << name;
        EXPECT_LE(std::abs(at.y() - middle.y()), 1) << name;
    }
}

TEST_F(Menus, AgcDialogClosesWhenAnotherWindowBecomesActive)
{
    AGCSetup d;
    d.Load();
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !d.isVisible(); }));
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(Menus, SectionDialogScreenshots)
{
    m.ChannelConfig = settings::cmStereoLinked;
    m.InputHpfCutoff = 200;
    m.OutputHpfCutoff = 330;
    for (master::SectionDialog which : {master::SectionDialog::Limiter, master::SectionDialog::InputHpf,
                                        master::SectionDialog::OutputHpf, master::SectionDialog::Agc}) {
        std::unique_ptr<master::SectionSetup> d = master::NewSectionDialog(which, nullptr);
        d->Load();
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        saveScreenshot(d.get(), d->objectName());
    }
}

} // namespace
} // namespace menustest
