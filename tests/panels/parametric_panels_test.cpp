// The tri-parametric and dual parametric windows against the model: centre ranges, the width
// and its ratio minimum, boost and attenuator entries, the load's rounding, and the level and
// overload display from the unit's status.
#include "panel_fixture.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "config/level_conversions.h"
#include "device/link_state.h"
#include "device/synthesis_block.h"
#include "panels/fixed/parametric_levels.h"
#include "panels/fixed/parametric_panels.h"
#include "settings/dsp_limits.h"
#include "settings/setup_file.h"
#include "settings/value_stream.h"
#include "support/test_support.h"

#include <QLabel>
#include <algorithm>

#include "support/slider_probe.h"

namespace {

using paneltest::PanelFixture;
using settings::Model;

// Every section of stage 2 and of block 9 starts at 1000 Hz (stored as 1000/7200) with ratio 1.
// The tri-parametric sections also start at boost 0 and off. The attenuator is 192, which the
// entry cases below read as 0 dB.
struct ParametricPanels : PanelFixture {
    ParametricPanels()
    {
        auto& m = Model();
        for (int k = 0; k < 3; ++k) {
            m.TriParCenter(2, k) = 1000.0f / 7200;
            m.TriParQ(2, k) = 1;
            m.TriParBoost(2, k) = 0;
            m.TriParActive(2, k) = 0;
            m.BlockParCenter(9, k) = 1000.0f / 7200;
            m.BlockParQ(9, k) = 1;
        }
        m.TriParInputAtten[2] = 192;
        panels::CurrentSlot(panels::SlotKind::Equaliser) = 1;
    }
    // The level tests write the shared device status; clearing it keeps one test's levels and
    // flags out of the next.
    ~ParametricPanels() override { device::Status() = device::StatusData{}; }
};

TEST_F(ParametricPanels, CentreRangePerBandwidth)
{
    struct Case {
        int16_t index;
        double min, max;
    };
    // Index 0 (3200 Hz) gives 20 to 3240 Hz, index 1 (5400 Hz) 20 to 5400, index 4 (10500 Hz) 30
    // to 10800, and index 5 (16000 Hz) 40 to 16200.
    for (const Case& c : {Case{0, 20, 3240}, Case{1, 20, 5400}, Case{4, 30, 10800}, Case{5, 40, 16200}}) {
        SCOPED_TRACE(c.index);
        resetModel(c.index);
        auto w = loaded<panels::CtlParEq>();
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(w->substages[k].sldrCenter->PositionMin(), c.min);
            EXPECT_EQ(w->substages[k].sldrCenter->PositionMax(), c.max);
        }
    }
}

TEST_F(ParametricPanels, WidthIsBoundedByTheCentre)
{
    auto& m = Model();
    auto w = loaded<panels::CtlParEq>();
    panels::ParametricPanel::Substage& s = w->substages[0];
    // The ratio slider holds Q × 100, so 42 is Q 0.42. The width box shows centre / Q: at Q 1 that
    // is 1000.00, and the widest is 1000 / 0.42 = 2380.95.
    EXPECT_EQ(s.sldrRatio->PositionMin(), 42);
    EXPECT_EQ(s.CenterText->text(), "1000");
    EXPECT_EQ(s.RatioText->text(), "1000.00");
    struct Case {
        const char* typed;
        const char* shown;
    };
    // A typed width becomes Q = centre / width, clamped to 0.42 … 6. 5000 gives Q 0.2, which
    // clamps to 2380.95. 0, 0.5 and -5 clamp to Q 6, giving 166.67. 500 gives Q 2. Unreadable text
    // keeps the previous value.
    for (const Case& c : {Case{"5000", "2380.95"}, Case{"0", "166.67"}, Case{"0.5", "166.67"}, Case{"-5", "166.67"},
                          Case{"500", "500.00"}, Case{"abc", "500.00"}, Case{"inf", "500.00"}}) {
        typeAndEnter(s.RatioText, c.typed);
        EXPECT_EQ(s.RatioText->text(), c.shown) << c.typed;
    }
    // The last accepted width was 500 Hz at a 1000 Hz centre, so Q = 2.
    EXPECT_FLOAT_EQ(m.TriParQ(2, 0), 2.0f);

    // A low centre leaves the minimum at 29; a higher one raises the ratio with it.
    typeAndEnter(s.CenterText, "20");
    // The minimum ratio follows the centre: 20 Hz leaves Q 0.29, and 3240 Hz raises it to 1.35. Q
    // 2 lies above both, so it is not moved.
    EXPECT_EQ(s.sldrRatio->PositionMin(), 29);
    typeAndEnter(s.CenterText, "3240");
    EXPECT_EQ(s.sldrRatio->PositionMin(), 135);
    EXPECT_FLOAT_EQ(m.TriParQ(2, 0), 2.0f);
    // 99999 clamps to the 3240 Hz top of index 0, and unreadable text keeps the centre.
    typeAndEnter(s.CenterText, "99999");
    EXPECT_EQ(s.CenterText->text(), "3240");
    typeAndEnter(s.CenterText, "x");
    EXPECT_EQ(s.CenterText->text(), "3240");
    EXPECT_FLOAT_EQ(m.TriParCenter(2, 0), 3240.0f / 7200);

    // The ratio scale runs backwards: each arrow moves the pointer one step its way.
    typeAndEnter(s.CenterText, "1000");
    // Width 1000 at 1000 Hz sets position 100. Because Q 6 is at the left end, Right lowers the
    // position to 99 and two Lefts raise it to 101.
    typeAndEnter(s.RatioText, "1000");
    QTest::keyClick(s.sldrRatio, Qt::Key_Right);
    EXPECT_NEAR(s.sldrRatio->Position(), 99, 1e-3);
    EXPECT_NEAR(m.TriParQ(2, 0), 0.99f, 1e-5);
    QTest::keyClick(s.sldrRatio, Qt::Key_Left);
    QTest::keyClick(s.sldrRatio, Qt::Key_Left);
    EXPECT_NEAR(s.sldrRatio->Position(), 101, 1e-3);
}

// The ratio scale runs backwards (6.00 at the left end, the minimum 0.42 for 1000 Hz at the
// right): keys and wheel move the pointer the way they name, the ends are reachable, and each press
// that moves stores and marks once.
TEST_F(ParametricPanels, RatioKeysFollowThePointer)
{
    using testsupport::Press;
    struct Case {
        double before;
        Press press;
        double after;
        const char* width; // the box after the press
        // Records which way the drawn pointer moved, not which way the position number moved.
        int pointer;       // +1 right, -1 left, 0 unmoved
    };
    // Position 42 is the right end and 600 the left end, so presses toward an end already reached
    // change nothing. One step in from the left end, 599, shows 1000 / 5.99 = 166.94.
    const Case cases[] = {
        {42, Press::Right, 42, "2380.95", 0},    {42, Press::Up, 42, "2380.95", 0},
        {42, Press::PageUp, 42, "2380.95", 0},   {42, Press::WheelUp, 42, "2380.95", 0},
        {42, Press::Left, 43, "2325.58", -1},    {42, Press::Down, 43, "2325.58", -1},
        {43, Press::Right, 42, "2380.95", +1},   {43, Press::Up, 42, "2380.95", +1},
        {43, Press::PageUp, 42, "2380.95", +1},  {43, Press::WheelUp, 42, "2380.95", +1},
        {600, Press::Left, 600, "166.67", 0},    {600, Press::Down, 600, "166.67", 0},
        {600, Press::PageDown, 600, "166.67", 0}, {600, Press::WheelDown, 600, "166.67", 0},
        {600, Press::Right, 599, "166.94", +1},  {600, Press::Up, 599, "166.94", +1},
        {600, Press::WheelUp, 599, "166.94", +1}, {599, Press::Left, 600, "166.67", -1},
        {599, Press::Down, 600, "166.67", -1},   {599, Press::WheelDown, 600, "166.67", -1},
    };
    auto& m = Model();
    auto w = loaded<panels::CtlParEq>();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    common::Slider& ratio = *w->substages[0].sldrRatio;
    ASSERT_EQ(ratio.PositionMin(), 42);
    // 558 steps on the window's slider are less than a pixel each; a long one shows every step.
    ratio.resize(2300, ratio.height());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " " << testsupport::PressName(c.press));
        // The position is set before the marks are cleared, so only the press itself can leave a
        // mark.
        ratio.setPosition(c.before);
        clearMarks();
        const testsupport::PressOutcome done = testsupport::PressAndWatch(ratio, c.press);
        EXPECT_EQ(ratio.Position(), c.after);
        // Q is the position over 100: 43 stores 0.43 and shows 1000 / 0.43 = 2325.58.
        EXPECT_FLOAT_EQ(m.TriParQ(2, 0), static_cast<float>(c.after / 100));
        EXPECT_EQ(w->substages[0].RatioText->text(), c.width);
        EXPECT_EQ(done.pointer, c.pointer);
        // A press that moves sends exactly one position event; a press at an end sends none.
        EXPECT_EQ(done.positionEvents, c.pointer == 0 ? 0 : 1);
        EXPECT_TRUE(c.pointer == 0 ? nothingMarked() : allStagesMarked());
    }
}

TEST_F(ParametricPanels, BoostAndAttenuatorEntries)
{
    auto& m = Model();
    auto w = loaded<panels::CtlParEq>();
    common::NumericBox* boost = w->substages[1].BoostText;
    struct Case {
        const char* typed;
        int16_t value;
        const char* shown;
    };
    // Boost rounds halves to the even whole dB (+3.5 gives 4, 2.5 gives 2) and clamps to -60 …
    // +16. nan keeps -12.
    for (const Case& c : {Case{"+3.5", 4, "+4.0"}, Case{"2.5", 2, "+2.0"}, Case{"0.4", 0, "0.0"}, Case{"25", 16, "+16.0"},
                          Case{"-70", -60, "-60.0"}, Case{"-12", -12, "-12.0"}, Case{"nan", -12, "-12.0"}}) {
        typeAndEnter(boost, c.typed);
        EXPECT_EQ(m.TriParBoost(2, 1), c.value) << c.typed;
        EXPECT_EQ(boost->text(), c.shown) << c.typed;
    }
    // The attenuator is stored as 192 + 2 × dB, so -10 gives 172 and -60 gives 72. Positive
    // entries clamp to 192 and entries below -60 clamp to 72. Typed -10.5 rounds to -10, while
    // unreadable text keeps the last value.
    for (const Case& c : {Case{"-10", 172, "-10.0"}, Case{"0", 192, "0"}, Case{"5", 192, "0"}, Case{"-70", 72, "-60.0"},
                          Case{"-10.5", 172, "-10.0"}, Case{"20000", 192, "0"}, Case{"-20000", 72, "-60.0"},
                          Case{"abc", 72, "-60.0"}}) {
        typeAndEnter(w->txtAtten, c.typed);
        EXPECT_EQ(m.TriParInputAtten[2], c.value) << c.typed;
        EXPECT_EQ(w->txtAtten->text(), c.shown) << c.typed;
    }
    clearMarks();
    // One key step is one stored unit, half a dB: 72 becomes 73 and reads -59.5.
    QTest::keyClick(w->sldrAtten, Qt::Key_Up);
    EXPECT_EQ(m.TriParInputAtten[2], 73);
    EXPECT_EQ(w->txtAtten->text(), "-59.5");
    EXPECT_TRUE(allStagesMarked());

    clearMarks();
    // The section button flips the model between -1 and 0, and switching it on marks every stage.
    QTest::mouseClick(w->substages[2].btnActive, Qt::LeftButton);
    EXPECT_EQ(m.TriParActive(2, 2), -1);
    EXPECT_TRUE(allStagesMarked());
    QTest::mouseClick(w->substages[2].btnActive, Qt::LeftButton);
    EXPECT_EQ(m.TriParActive(2, 2), 0);
}

// A load commits every box: centres come back in whole Hz and the slot is marked.
TEST_F(ParametricPanels, HiddenLoadRoundsCentres)
{
    auto& m = Model();
    // On load the 400.4 Hz centre returns as whole 400 Hz, and Q 9, which is above the maximum,
    // returns as 6.
    m.TriParCenter(2, 1) = 400.4f / 7200;
    m.TriParQ(2, 1) = 9;
    m.TriParActive(2, 0) = -1;
    clearMarks();
    auto w = loaded<panels::CtlParEq>();
    w->Unload();
    EXPECT_FLOAT_EQ(m.TriParCenter(2, 1), 400.0f / 7200);
    EXPECT_FLOAT_EQ(m.TriParQ(2, 1), 6.0f);
    EXPECT_FLOAT_EQ(m.TriParCenter(2, 0), 1000.0f / 7200);
    // A model value of -1 shows as button value 1.
    EXPECT_EQ(w->substages[0].btnActive->Value(), 1);
    EXPECT_EQ(w->substages[1].btnActive->Value(), 0);
    EXPECT_TRUE(allStagesMarked());
    // After Unload the tri-parametric timer is stopped, whereas the dual window's timer runs as
    // soon as it is loaded.
    EXPECT_FALSE(w->Timer1.isActive());

    // The dual parametric window edits its equaliser's block and marks that equaliser only.
    m.BlockParCenter(9, 0) = 400.4f / 7200;
    clearMarks();
    auto eq = loaded<panels::CtPar2Eq>();
    EXPECT_TRUE(eq->Timer1.isActive());
    EXPECT_FLOAT_EQ(m.BlockParCenter(9, 0), 400.0f / 7200);
    // Only equaliser 1's flag is set; stage flags and the other equaliser stay clear.
    EXPECT_EQ(config::Device().EqChanged[1], -1);
    EXPECT_EQ(config::Device().EqChanged[2], 0);
    EXPECT_EQ(config::Device().StageChanged[1], 0);
    // The name btnEqActive finds the same button as btnFilterActive, and the dual window has no
    // third section.
    EXPECT_EQ(eq->findChild<common::GraphicButton*>("btnEqActive"), eq->btnFilterActive);
    EXPECT_EQ(eq->findChild<common::NumericBox*>("CenterText(2)"), nullptr);
}

// A setup whose tri-parametric section switch reads 1 and whose attenuator lies below the
// slider's -60 dB: the section is on for the window, the unit and the next save alike, and the
// attenuator goes to the unit at -60 dB.
TEST_F(ParametricPanels, ASectionSwitchReadAsOneIsOn)
{
    testsupport::TempDir dir;
    // The file is written from a copy of the model, so the load below has to replace Model's
    // values itself.
    auto written = std::make_unique<settings::ConfigModel>(Model());
    written->StageType[2] = settings::ftTriParametric;
    written->TriParBoost(2, 0) = 6;
    std::string text;
    {
        settings::ValueWriter out;
        ASSERT_TRUE(settings::writeSetupFile(out, *written, 0));
        text = out.bytes();
    }
    const auto map = settings::setupFileLineMap(*written);
    // Finds a line by counting CRLF ends up to the label's place in setupFileLineMap, relying on
    // the map listing lines in file order.
    auto replaceLine = [&](const std::string& label, const std::string& value) {
        const auto at = std::find_if(map.begin(), map.end(), [&](const settings::SetupLine& l) { return l.label == label; });
        ASSERT_NE(at, map.end()) << label;
        std::size_t pos = 0;
        for (auto k = map.begin(); k != at; ++k)
            pos = text.find("\r\n", pos) + 2;
        text.replace(pos, text.find("\r\n", pos) - pos, value);
    };
    // Writes 1 where a save writes -1 for on, and an attenuator of 40, below the slider's 72 (-60
    // dB) end.
    replaceLine("TriParActive(2,0)", "1");
    replaceLine("TriParInputAtten(2)", "40");
    testsupport::writeFile(dir / "on.jvx", text);
    ASSERT_TRUE(settings::LoadSetupFile(Model(), config::Limits(), (dir / "on.jvx").string(), 0, 0));
    auto& m = Model();
    EXPECT_EQ(m.TriParActive(2, 0), -1);
    EXPECT_EQ(m.TriParInputAtten[2], 72);

    auto w = loaded<panels::CtlParEq>();
    EXPECT_EQ(w->substages[0].btnActive->Value(), 1);
    EXPECT_EQ(w->sldrAtten->Position(), 72);
    w->Unload();

    // What the unit runs: 6 dB boost, (10^(6/20) - 1) x 4096 = 4077; -60 dB in, 32767 / 1000 = 33.
    std::array<device::ParametricSection, 4> sections{};
    // Four sections are passed, although the window shows three.
    for (int k = 0; k < 4; ++k)
        sections[k] = {m.TriParCenter(2, k), m.TriParQ(2, k), m.TriParBoost(2, k), m.TriParActive(2, k)};
    const device::SynthesisBlock block = device::BuildParametricBlock(m.TriParInputAtten[2], sections);
    // The block holds little-endian 16-bit words: the attenuator in bytes 0–1 and the first
    // section's boost in bytes 14–15.
    EXPECT_EQ(block[0] | block[1] << 8, 33);
    EXPECT_EQ(block[14] | block[15] << 8, 4077);

    ASSERT_TRUE(settings::SaveSetupFile(m, (dir / "saved.jvx").string(), 0));
    const std::string saved = testsupport::readFile(dir / "saved.jvx");
    const auto at = std::find_if(map.begin(), map.end(),
                                 [](const settings::SetupLine& l) { return l.label == "TriParActive(2,0)"; });
    std::size_t pos = 0;
    for (auto k = map.begin(); k != at; ++k)
        pos = saved.find("\r\n", pos) + 2;
    // The saved line reads -1, not the 1 that was loaded.
    EXPECT_EQ(saved.substr(pos, saved.find("\r\n", pos) - pos), "-1");
}

TEST(ParametricLevels, LevelWordAndFlagsPerChannelMode)
{
    device::StatusData st;
    // Block b gets level 1000 × b and flag 1 << (b % 4): b = 1, 2, 3, 4 give 2, 4, 8, 1.
    for (int b = 1; b <= 10; ++b) {
        st.BlockLevelWord[b] = 1000 * b;
        st.BlockFlags[b] = static_cast<int16_t>(1 << (b % 4));
    }
    st.BlockLevelWord[3] = 0x8000 | 30000;  // bit 15 is not part of the level
    st.OutputLevelLeft = 1500;
    st.OutputLevelRight = 2500;
    struct Case {
        bool equaliser;
        int slot;
        int16_t mode;
        int32_t level;
        int16_t flags;
    };
    // Stereo linked combines two blocks, taking the larger level and OR-ing the flags. Filter slot
    // 2 joins blocks 3 and 4: 30000 against 4000, with flags 8 | 1. The equaliser reads the output
    // levels instead, with 2500 for linked as the larger of left and right.
    const Case cases[] = {
        {false, 2, settings::cmMono, 2000, 4},
        {false, 3, settings::cmMono, 30000, 8},
        {false, 2, settings::cmStereoLinked, 30000, 8 | 1},
        {false, 1, settings::cmStereoLinked, 2000, 2 | 4},
        {false, 2, settings::cmStereoIndependent, 30000, 8},
        {false, 5, settings::cmStereoIndependent, 4000, 1},
        {false, 6, settings::cmStereoIndependent, 6000, 4},
        {true, 1, settings::cmMono, 1500, 2},
        {true, 2, settings::cmMono, 1500, 4},
        {true, 1, settings::cmStereoLinked, 2500, 2 | 4},
        {true, 1, settings::cmStereoIndependent, 1500, 2},
        {true, 2, settings::cmStereoIndependent, 2500, 4},
    };
    for (const Case& c : cases) {
        const panels::StageLevel l = panels::ParametricStageLevel(c.equaliser, c.slot, c.mode, st);
        EXPECT_EQ(l.level, c.level) << c.equaliser << " " << c.slot << " " << c.mode;
        EXPECT_EQ(l.flags, c.flags) << c.equaliser << " " << c.slot << " " << c.mode;
    }
    // A larger raw word with bit 15 set and a smaller level does not win; silence counts as 1.
    st.BlockLevelWord[3] = 0x8000 | 5;
    st.BlockLevelWord[4] = 700;
    EXPECT_EQ(panels::ParametricStageLevel(false, 2, settings::cmStereoLinked, st).level, 700);
    st.BlockLevelWord[2] = 0x8000;
    EXPECT_EQ(panels::ParametricStageLevel(false, 2, settings::cmMono, st).level, 1);
    st.OutputLevelLeft = -3;
    EXPECT_EQ(panels::ParametricStageLevel(true, 1, settings::cmMono, st).level, 1);
}

TEST(ParametricLevels, OverloadMarksOneSubstage)
{
    struct Case {
        bool equaliser;
        int16_t flags;
        int substage;
    };
    // In the filter, flags 8, 4 and 2 mark substages 0, 1 and 2; the highest bit wins, so 12 gives
    // 0 and 3 gives 2, and 1 alone marks none. In the equaliser, 8 marks 0 and 1 marks 1, while 4
    // or 2 alone mark none.
    const Case cases[] = {
        {false, 12, 0}, {false, 8, 0}, {false, 4, 1}, {false, 6, 1}, {false, 2, 2}, {false, 3, 2}, {false, 1, -1},
        {true, 12, 0},  {true, 9, 0},  {true, 1, 1},  {true, 5, 1},  {true, 4, -1}, {true, 2, -1}, {true, 6, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panels::OverloadedSubstage(c.equaliser, c.flags), c.substage) << c.equaliser << " " << c.flags;
}

// The tick shows the stage's level and lights the overload label and one boost box.
TEST_F(ParametricPanels, LevelBarAndOverloadDisplay)
{
    auto& m = Model();
    // Linked stage 2 reads blocks 3 and 4: 20675 beats the masked 100 and shows as 0 dB, and flag
    // 4 reddens substage 1 only.
    m.ChannelConfig = settings::cmStereoLinked;
    auto w = loaded<panels::CtlParEq>();
    device::StatusData& st = device::Status();
    st.BlockLevelWord[3] = 0x8000 | 100;
    st.BlockLevelWord[4] = 20675;
    st.BlockFlags[4] = 4;
    w->Timer1_Timer();
    EXPECT_EQ(w->lbOutput->Value(), config::DbToBarPosition(0));
    EXPECT_FALSE(w->TestLabel->isHidden());
    const QColor red(255, 0, 0);
    const QColor grey(224, 224, 224);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(w->substages[k].BoostText->palette().color(QPalette::Base), k == 1 ? red : grey) << k;
        EXPECT_EQ(w->substages[k].BoostText->palette().color(QPalette::Text), k == 1 ? QColor(255, 255, 255) : QColor(0, 0, 192)) << k;
    }
    // With flag 1 alone the overload label stays lit, but no boost box is red.
    st.BlockFlags[4] = 1;
    w->Timer1_Timer();
    EXPECT_FALSE(w->TestLabel->isHidden());
    EXPECT_EQ(w->substages[1].BoostText->palette().color(QPalette::Base), grey);
    st.BlockFlags[4] = 0;
    st.BlockLevelWord[4] = 0;
    // Once block 4 is quiet, the masked 100 from block 3 sets the bar.
    w->Timer1_Timer();
    EXPECT_TRUE(w->TestLabel->isHidden());
    EXPECT_EQ(w->lbOutput->Value(), config::DbToBarPosition(config::LevelToDb(100)));
}

} // namespace
