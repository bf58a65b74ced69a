// Boxes whose text rounds the stored value, in the running program over the simulated unit: a
// typed value reaches the unit once, and moving the focus through the box again sends nothing.
#include "config_windows_fixture.h"

#include "common/widgets/numeric_box.h"
#include "panels/fixed/config_window.h"

#include <QComboBox>
#include <QTest>

#include <string>
#include <vector>

namespace {

using paneltest::ConfigWindowsTest;

// The width W is design word 3 of the block the unit designs from, bytes 4 and 5.
int designWord3(const unitsim::SynthesisBlock& block) { return block.bytes[4] | (block.bytes[5] << 8); }

// Type, Enter, leave for another box, come back, leave again: the width the unit designs from is
// the one the box shows after Enter. The shown width is 0.5 + fs k / (2 W + 2), which does not give
// W back: committing it again moved W by one (at 8 kHz a notch of 80 Hz showed 79.9 with W 339,
// and 79.7 with W 340 after the next focus change).
TEST_F(ConfigWindowsTest, RoundedWidthReachesTheUnitOnce)
{
    struct Case {
        int16_t type;
        const char* synth;  // command 192 for block 1 and the window's design code
        int bandwidth;      // index: 0 is 3.2 kHz (fs 7200), 3 is 8 kHz (fs 18000)
        const char* typed;
        int16_t width;      // W = round((fs k / (typed - 0.5) - 1) / 2)
        const char* shown;
    };
    // The notch's k is 3, the slot's 1.709.
    const Case cases[] = {
        // (21600 / 49.5 - 1) / 2 = 217.68; 0.5 + 21600 / 438 = 49.82
        {settings::ftNotch, "192:3", 0, "50", 218, "49.8"},
        // (54000 / 79.5 - 1) / 2 = 339.12; 0.5 + 54000 / 680 = 79.91
        {settings::ftNotch, "192:3", 3, "80", 339, "79.9"},
        // (12304.8 / 29.5 - 1) / 2 = 208.06; 0.5 + 12304.8 / 418 = 29.94
        {settings::ftSlot, "192:4", 0, "30", 208, "29.9"},
        // (30762 / 39.5 - 1) / 2 = 388.89; 0.5 + 30762 / 780 = 39.94
        {settings::ftSlot, "192:4", 3, "40", 389, "39.9"},
    };
    master::MasterControl& w = startWithWindows(true);
    settings::ConfigModel& m = settings::Model();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.synth) + " bandwidth " + std::to_string(c.bandwidth) + " typed " + c.typed);
        w.cmbBandwidth->setCurrentIndex(c.bandwidth);
        w.cmbFilter[1]->setCurrentIndex(c.type);
        ASSERT_EQ(m.StageType[1], c.type);
        settle();
        whileOpen(w.btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&cw));
            settle();
            auto* box = cw.findChild<common::NumericBox*>("txtWidth");
            auto* other = cw.findChild<common::NumericBox*>("txtFreq");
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
            EXPECT_EQ(designWord3(unit->synthesis(1)), c.width);
            EXPECT_EQ(box->text().toStdString(), c.shown);
        });
        settle();
    }
    EXPECT_TRUE(shown.empty());
}

} // namespace
