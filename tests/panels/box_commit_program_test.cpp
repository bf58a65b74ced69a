// Boxes whose text rounds the stored value, in the running program over the simulated unit: a
// typed value reaches the unit once, and moving the focus through the box again sends nothing.
#include "config_windows_fixture.h"

#include "common/widgets/numeric_box.h"
#include "panels/fixed/config_window.h"
#include "panels/fixed/multiband_panels.h"

#include <QComboBox>
#include <QTest>

#include <string>
#include <vector>

namespace {

using paneltest::ConfigWindowsTest;

// The width W is design word 3 of the block the unit designs from, bytes 4 and 5.
int designWord3(const unitsim::SynthesisBlock& block) { return block.bytes[4] | (block.bytes[5] << 8); }

// Type, Enter, leave for another box, come back, leave again: the unit gets design word 3 once,
// and the box shows the value the unit designs from. A width shows as 0.5 + fs k / (2 W + 2),
// which does not give W back: committing the shown text again moved W by one (at 8 kHz a notch of
// 80 Hz showed 79.9 with W 339, and 79.7 with W 340 after the next focus change). A slope shows as
// 0.5 + f (2 N - 1) 37 / (3 fs) at the edge f; a typed slope just below a length's half step,
// shown rounded up, gave the next length when committed again.
TEST_F(ConfigWindowsTest, RoundedTextReachesTheUnitOnce)
{
    struct Case {
        int16_t type;
        const char* synth;  // command 192 for block 1 and the window's design code
        int bandwidth;      // index: 0 is 3.2 kHz (fs 7200), 3 is 8 kHz (fs 18000)
        const char* box;
        const char* other;  // the box the focus goes to
        const char* typed;
        int16_t word3;      // W or N
        const char* shown;
    };
    settings::ConfigModel& m = settings::Model();
    // Every slope edge at 1000 Hz: f 37 / (3 fs) is 1.712963 at fs 7200 and 0.685185 at fs 18000.
    // N = ((typed - 0.5) 3 fs / (37 f) + 1) / 2: 10.4986 for 34.754 (the half step 10.5 is 34.7593)
    // and 11.4970 for 15.57 (11.5 is 15.5741); the shown slopes of N 10 and 11 are 33.05 and 14.89.
    const auto setValues = [&m] {
        m.NotchWidth[1] = m.SlotWidth[1] = 100;
        m.LpfLength[1] = m.HpfLength[1] = m.BpfLength[1] = m.BsfLength[1] = 50;
        m.LpfCutoff[1] = 1000;
        m.HpfCutoff[1] = 2000;  // the edge is at half the cutoff
        m.BpfLowerCutoff[1] = 2000;  // likewise the bandpass lower edge
        m.BpfUpperCutoff[1] = 3000;
        m.BsfLowerCutoff[1] = 1000;
        m.BsfUpperCutoff[1] = 2000;
    };
    // The notch's k is 3, the slot's 1.709.
    const Case cases[] = {
        // (21600 / 49.5 - 1) / 2 = 217.68; 0.5 + 21600 / 438 = 49.82
        {settings::ftNotch, "192:3", 0, "txtWidth", "txtFreq", "50", 218, "49.8"},
        // (54000 / 79.5 - 1) / 2 = 339.12; 0.5 + 54000 / 680 = 79.91
        {settings::ftNotch, "192:3", 3, "txtWidth", "txtFreq", "80", 339, "79.9"},
        // (12304.8 / 29.5 - 1) / 2 = 208.06; 0.5 + 12304.8 / 418 = 29.94
        {settings::ftSlot, "192:4", 0, "txtWidth", "txtFreq", "30", 208, "29.9"},
        // (30762 / 39.5 - 1) / 2 = 388.89; 0.5 + 30762 / 780 = 39.94
        {settings::ftSlot, "192:4", 3, "txtWidth", "txtFreq", "40", 389, "39.9"},
        {settings::ftLowpass, "192:1", 0, "txtTransSlope", "txtAtten", "34.754", 10, "33.0"},
        {settings::ftLowpass, "192:1", 3, "txtTransSlope", "txtAtten", "15.57", 11, "14.9"},
        {settings::ftHighpass, "192:2", 0, "txtTransSlope", "txtAtten", "34.754", 10, "33.0"},
        {settings::ftHighpass, "192:2", 3, "txtTransSlope", "txtAtten", "15.57", 11, "14.9"},
        {settings::ftBandpass, "192:5", 0, "txtLoTransSlope", "txtAtten", "34.754", 10, "33.0"},
        {settings::ftBandpass, "192:5", 3, "txtLoTransSlope", "txtAtten", "15.57", 11, "14.9"},
        {settings::ftBandstop, "192:6", 0, "txtLoTransSlope", "txtAtten", "34.754", 10, "33.0"},
        {settings::ftBandstop, "192:6", 3, "txtLoTransSlope", "txtAtten", "15.57", 11, "14.9"},
    };
    master::MasterControl& w = startWithWindows(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.synth) + " bandwidth " + std::to_string(c.bandwidth) + " typed " + c.typed);
        w.cmbBandwidth->setCurrentIndex(c.bandwidth);
        w.cmbFilter[1]->setCurrentIndex(c.type);
        ASSERT_EQ(m.StageType[1], c.type);
        setValues();
        settle();
        whileOpen(w.btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&cw));
            settle();
            auto* box = cw.findChild<common::NumericBox*>(c.box);
            auto* other = cw.findChild<common::NumericBox*>(c.other);
            ASSERT_TRUE(box && other);
            QTest::mouseClick(box, Qt::LeftButton);
            box->selectAll();
            QTest::keyClicks(box, c.typed);
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(box->text().toStdString(), c.shown);
            for (common::NumericBox* target : {other, box, other}) {
                QTest::mouseClick(target, Qt::LeftButton);
                ASSERT_TRUE(target->hasFocus());
            }
            const std::vector<std::string> sent = settle();
            EXPECT_EQ(sent, (std::vector<std::string>{"P0", "P1", c.synth}));
            EXPECT_EQ(designWord3(unit->synthesis(1)), c.word3);
            EXPECT_EQ(box->text().toStdString(), c.shown);
        });
        settle();
    }
    EXPECT_TRUE(shown.empty());
}

// After Enter the box's value is selected, so that the next value typed replaces it, also when
// the commit rewrote the text: at 3.2 kHz, Multiple Notch band 2 with "800" stored, "900" typed
// after Enter read "800900", and the next Enter restored 800 without a word.
TEST_F(ConfigWindowsTest, EnterLeavesTheBandValueSelectedForTheNext)
{
    master::MasterControl& w = startWithWindows(true);
    settings::ConfigModel& m = settings::Model();
    w.cmbBandwidth->setCurrentIndex(0);
    w.cmbFilter[1]->setCurrentIndex(settings::ftMultipleNotch);
    ASSERT_EQ(m.StageType[1], settings::ftMultipleNotch);
    settle();
    struct Step {
        const char* typed;
        const char* read;   // before Enter
        const char* shown;  // after Enter
        int16_t stored;
    };
    const Step steps[] = {
        {"800", "800", "800", 800},
        {"900", "900", "900", 900},
        {"800900", "800900", "900", 900},  // no 16-bit number: restored
        {"7", "7", "7", 7},
        {"5000", "5000", "3200", 3200},  // clamped to the bandwidth
        {"7", "7", "7", 7},
        {"(Out)", "(Out)", "7", 7},
        {"0", "0", "(Out)", 0},
        {"7", "7", "7", 7},
    };
    whileOpen(w.btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&cw));
        common::NumericBox* box = static_cast<panels::MultiBandPanel&>(cw).bands[1].txtFreq;
        ASSERT_EQ(box->objectName(), "txtFreq(1)");
        QTest::mouseClick(box, Qt::LeftButton);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.typed);
            QTest::keyClicks(box, s.typed);
            EXPECT_EQ(box->text().toStdString(), s.read);
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(box->text().toStdString(), s.shown);
            EXPECT_EQ(m.MNotchFreq(1, 2), s.stored);
        }
    });
}

// Every kind of box keeps its committed value selected after Enter, whatever its window does
// with the value: "7" typed then is all the box holds.
TEST_F(ConfigWindowsTest, EnterLeavesTheValueSelectedInEveryKindOfWindow)
{
    master::MasterControl& w = startWithWindows(true);
    struct Case {
        int16_t type;
        const char* box;
        const char* typed;
    };
    const Case cases[] = {
        {settings::ftLowpass, "txtCutoff", "99999"},
        {settings::ftBandpass, "txtLoTransSlope", "12.5"},
        {settings::ftComb, "txtFreq", "abc"},
        {settings::ftNotch, "txtWidth", "80"},
        {settings::ftMultipleSlot, "txtAtten", "150"},
        {settings::ftTriParametric, "BoostText(0)", "-3"},
        {settings::ftCompressorExpander, "txtAttack", "20"},
        {settings::ftRefCanceller, "txtAdapt", "0.01"},
        {settings::ftOneChAdaptive, "txtTaps", "400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " of type " + std::to_string(c.type));
        w.cmbFilter[1]->setCurrentIndex(c.type);
        ASSERT_EQ(settings::Model().StageType[1], c.type);
        settle();
        whileOpen(w.btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&cw));
            auto* box = cw.findChild<common::NumericBox*>(c.box);
            ASSERT_NE(box, nullptr);
            QTest::mouseClick(box, Qt::LeftButton);
            ASSERT_TRUE(box->hasFocus());
            QTest::keyClicks(box, c.typed);
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, '7');
            EXPECT_EQ(box->text().toStdString(), "7");
        });
        settle();
    }
}

} // namespace
