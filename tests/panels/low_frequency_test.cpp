// A stage never set opens its lowpass, notch and slot at 100 Hz: window and unit alike. Low
// frequencies typed into the lowpass, notch and slot windows of the running program survive
// every later full configuration and a setup saved and opened again: the model, the window
// reopened and the design word the unit received keep what was typed.
#include "config_windows_fixture.h"
#include "panel_fixture.h"

#include "settings/setup_file.h"
#include "support/test_support.h"

namespace {

using paneltest::ConfigWindowsTest;

// Word 1 of a design block as the unit received it: 16 bits, low byte first.
int16_t firstDesignWord(const unitsim::SynthesisBlock& b)
{
    return static_cast<int16_t>(b.bytes[0] | b.bytes[1] << 8);
}

TEST_F(ConfigWindowsTest, LowFrequenciesSurviveConfigurationsAndFiles)
{
    master::MasterControl& w = startWithWindows(true);
    w.cmbBandwidth->setCurrentIndex(0);
    settle();
    settings::ConfigModel& m = settings::Model();
    struct Case {
        int16_t type;
        const char* box;
        const char* typed;
        int16_t& (*element)(settings::ConfigModel&);
    };
    const Case cases[] = {
        {settings::ftLowpass, "txtCutoff", "50", [](settings::ConfigModel& cm) -> int16_t& { return cm.LpfCutoff[1]; }},
        {settings::ftNotch, "txtFreq", "60", [](settings::ConfigModel& cm) -> int16_t& { return cm.NotchFreq[1]; }},
        {settings::ftSlot, "txtFreq", "50", [](settings::ConfigModel& cm) -> int16_t& { return cm.SlotFreq[1]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box + std::string(" ") + c.typed);
        const int16_t typed = static_cast<int16_t>(std::stoi(c.typed));
        w.cmbFilter[1]->setCurrentIndex(c.type);
        settle();
        c.element(m) = 1000;
        whileOpen(w.btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
            paneltest::PanelFixture::typeAndEnter(cw.findChild<common::NumericBox*>(c.box), c.typed);
            settle();
        });
        EXPECT_EQ(c.element(m), typed);
        EXPECT_EQ(firstDesignWord(unit->synthesis(1)), typed);

        // A full configuration: to Stereo Independent and back.
        w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
        settle();
        w.cmbConfig->setCurrentIndex(settings::cmMono);
        settle();
        EXPECT_EQ(c.element(m), typed);
        EXPECT_EQ(firstDesignWord(unit->synthesis(1)), typed);
        whileOpen(w.btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
            EXPECT_EQ(cw.findChild<common::NumericBox*>(c.box)->text().toStdString(), c.typed);
        });
        settle();

        // Saved and opened again, then configured as Open does.
        testsupport::TempDir folder;
        const std::string setup = (folder / "low.jvx").string();
        ASSERT_TRUE(settings::SaveSetupFile(setup, 0));
        c.element(m) = 1000;
        ASSERT_TRUE(settings::LoadSetupFile(setup, 0));
        EXPECT_EQ(c.element(m), typed);
        config::ConfigureDevice(true);
        settle();
        EXPECT_EQ(c.element(m), typed);
        EXPECT_EQ(firstDesignWord(unit->synthesis(1)), typed);
        whileOpen(w.btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
            EXPECT_EQ(cw.findChild<common::NumericBox*>(c.box)->text().toStdString(), c.typed);
        });
        settle();
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(ConfigWindowsTest, NeverSetStagesOpenAtOneHundredHertz)
{
    master::MasterControl& w = startWithWindows(true);
    settle();
    struct Case {
        int16_t type;
        const char* box;
    };
    const Case cases[] = {
        {settings::ftLowpass, "txtCutoff"},
        {settings::ftNotch, "txtFreq"},
        {settings::ftSlot, "txtFreq"},
    };
    // Stage 1 of the defaults has never been a lowpass, notch or slot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box + std::string(" type ") + std::to_string(c.type));
        const int codeBefore = unit->synthesis(1).code;
        w.cmbFilter[1]->setCurrentIndex(c.type);
        settle();
        ASSERT_NE(unit->synthesis(1).code, codeBefore) << "no design of the new type reached the unit";
        EXPECT_EQ(firstDesignWord(unit->synthesis(1)), 100);
        whileOpen(w.btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
            EXPECT_EQ(cw.findChild<common::NumericBox*>(c.box)->text().toStdString(), "100");
        });
        settle();
    }
    EXPECT_TRUE(shown.empty());
}

} // namespace
