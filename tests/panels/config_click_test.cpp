// A Config click while another stage's window is open beside a display window.
#include "config_windows_fixture.h"

#include "common/widgets/numeric_box.h"
#include "config/stage_mapping.h"
#include "panels/fixed/config_window.h"
#include "support/event_wait.h"

#include <QComboBox>
#include <QPointer>
#include <QTest>

namespace {

using paneltest::ConfigWindowsTest;

// The width W is design word 3 of the block the unit designs from, bytes 4 and 5.
int designWord3(const unitsim::SynthesisBlock& block) { return block.bytes[4] | (block.bytes[5] << 8); }

// A width typed without Enter in stage 1's notch window belongs to stage 1 when the Config button
// of stage 3, also a notch, replaces the window: the old window commits before the index moves.
// At 3.2 kHz (fs 7200) a notch width of 50 Hz is W = (21600 / 49.5 - 1) / 2 = 217.68, so 218.
TEST_F(ConfigWindowsTest, ATypedValueStaysWithTheStageItWasTypedFor)
{
    settings::ConfigModel& m = settings::Model();
    master::MasterControl& w = startWithWindows(true, true);
    w.show();
    w.cmbBandwidth->setCurrentIndex(0);
    for (int s : {1, 3}) {
        w.cmbFilter[s]->setCurrentIndex(settings::ftNotch);
        ASSERT_EQ(m.StageType[s], settings::ftNotch);
        m.NotchWidth[s] = 100;
    }
    config::FlagAllStagesChanged(config::Device());
    config::RefreshCountdown() = 1;
    settle();
    QTest::mouseClick(w.btnSpecAnalyzer, Qt::LeftButton);
    ASSERT_EQ(master::State().DisplayMode, 2);

    w.btnFilterConfig[1]->Click();
    QPointer<panels::ConfigWindow> first = windows->ActiveConfigForm();
    ASSERT_TRUE(first);
    ASSERT_FALSE(first->isModal());
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));
    auto* width = first->findChild<common::NumericBox*>("txtWidth");
    ASSERT_NE(width, nullptr);
    QTest::mouseClick(width, Qt::LeftButton);
    width->selectAll();
    QTest::keyClicks(width, "50");
    ASSERT_EQ(m.NotchWidth[1], 100) << "committed before the window went";

    w.btnFilterConfig[3]->Click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(master::State().CurrentStage, 3);
    EXPECT_EQ(m.NotchWidth[1], 218);
    EXPECT_EQ(m.NotchWidth[3], 100);
    settle();
    EXPECT_EQ(designWord3(unit->synthesis(1)), 218);
    EXPECT_EQ(designWord3(unit->synthesis(3)), 100) << "stage 3's window designs from its own width";
    windows->UnloadActiveConfigForm();
    EXPECT_TRUE(shown.empty());
}

} // namespace
