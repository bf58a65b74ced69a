// The 20-band graphic equaliser windows of a general stage (Ctl20Ban) and of an equaliser stage
// (CtlEq), opened from the main window over the simulated unit.
#include "curves_fixture.h"

#include "config/device_state.h"
#include "device/synthesis_block.h"
#include "panels/curves/graphic_eq_panels.h"
#include "settings/indiv_settings.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <array>

namespace {

using Gains = std::array<int16_t, 20>;

// Builds 20-band gain arrays: allAt(7, {{3, 12}}) gives every band 7 except band 3, which is 12.
// Gains are attenuations in dB, 0 to 40, and the labels show them negated.
constexpr curvestest::BandsAt<int16_t> allAt;

class GraphicEq : public curvestest::CurvesFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs before startWithUnit. Stage 1 is switched to the 20-band graphic
        // type and settled, so each test starts with that change already sent.
        CurvesFixture::SetUp();
        startWithUnit();
        w->cmbFilter[1]->setCurrentIndex(settings::ftGraphic20Band);
        settle();
    }

    // Reads the model directly, so it shows what a window stored whether or not the window is
    // still open.
    static Gains stageGains(int stage = 1)
    {
        Gains g;
        for (int k = 0; k < 20; ++k)
            g[k] = settings::Model().GraphicGains(stage, k);
        return g;
    }

    // Writes only the model: it marks nothing and sends nothing until something else marks the
    // stage.
    static void setStageGains(const Gains& g, int stage = 1)
    {
        for (int k = 0; k < 20; ++k)
            settings::Model().GraphicGains(stage, k) = g[k];
    }

    // The general stage switched by hand on the main window.
    void setStageActive(bool on, bool enabled = true)
    {
        // The button is enabled for the toggle and clicked only when its value differs from on, so
        // repeated calls do not flip it back. It is then left enabled or disabled as the case
        // asks.
        common::GraphicButton* b = w->btnFilterActive[1];
        b->setEnabled(true);
        if ((b->Value() != 0) != on)
            b->Click();
        b->setEnabled(enabled);
    }

    // The stage's parameter block as the unit keeps it, against the one the attenuations make.
    void expectSentBlock(int block, const Gains& g)
    {
        // BuildGraphicBlock takes int attenuations, so the int16_t gains are widened into this
        // array before the expected bytes are built.
        std::array<int, 20> att{};
        std::copy(g.begin(), g.end(), att.begin());
        EXPECT_EQ(unit->synthesis(block).bytes, device::BuildGraphicBlock(att));
        EXPECT_EQ(unit->synthesis(block).code, config::odGraphic20Band);
    }

    // A band whose label is not found shows as "(missing)", so a lost label fails the comparison
    // instead of crashing.
    static std::vector<QString> gainTexts(QWidget* cw)
    {
        std::vector<QString> t;
        for (int i = 0; i < 20; ++i)
            t.push_back(labelText(cw, "Gain", i));
        return t;
    }
};

// The texts a window should show: 12 gives "-12" and 0 gives "0", since negating 0 leaves no sign.
std::vector<QString> textsOf(const Gains& g)
{
    std::vector<QString> t;
    for (int16_t a : g)
        t.push_back(QString::number(-a));
    return t;
}

// Loading either window, shown or hidden, stores, marks and counts down nothing.
TEST_F(GraphicEq, LoadingStoresAndMarksNothing)
{
    // The countdown is set to 3 rather than 5 or 0, so a load that resets it either way would
    // show.
    setStageGains(allAt(7, {{3, 12}}));
    settings::Model().BlockGraphicGains(9, 4) = 9;
    clearMarks();
    config::RefreshCountdown() = 3;
    using Stage = std::pair<master::StageKind, int16_t>;
    for (auto [kind, type] : {Stage{master::StageKind::General, settings::ftGraphic20Band},
                              Stage{master::StageKind::Equalizer, settings::eqGraphic20Band}}) {
        // Each kind of window is built, loaded and unloaded without ever being shown, which is how
        // the report builder uses it.
        std::unique_ptr<panels::ConfigWindow> hidden = master::NewConfigWindow(kind, type);
        hidden->Load();
        hidden->Unload();
    }
    whileOpen(w->btnFilterConfig[1], [&](panels::BandSliderPanel& cw) {
        EXPECT_EQ(cw.windowTitle(), "20 Band Graphic (Filter 1)");
        EXPECT_EQ(labelText(&cw, "Gain", 3), "-12");
        // A slider's position is 40 minus the attenuation: 40 - 12 = 28.
        EXPECT_EQ(cw.sldrGain[3]->Position(), 28);
    });
    whileOpen(w->btnEqConfig[1], [&](panels::BandSliderPanel& cw) {
        EXPECT_EQ(cw.windowTitle(), "20-Band Graphic (Mono Equalizer)");
        EXPECT_EQ(labelText(&cw, "Gain", 4), "-9");
    });
    EXPECT_EQ(config::RefreshCountdown(), 3);
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(config::Device().StageChanged[s], 0);
    EXPECT_EQ(config::Device().EqChanged[1], 0);
    EXPECT_EQ(stageGains(), allAt(7, {{3, 12}}));
}

// Linked moves by mouse drags and keys: every band follows by whole dB, a band stops at its end
// and keeps no record of the part of the move it missed; each move reaches the unit at the next tick.
TEST_F(GraphicEq, LinkedMovesReachTheUnit)
{
    // dragTo chooses the input: a drag when it lists positions, otherwise presses of key. key and
    // presses are unused for drags.
    struct Step {
        const char* what;
        int band;
        std::vector<double> dragTo;  // slider positions of a drag; empty: keys
        Qt::Key key;
        int presses;
        bool link;
        Gains after;
    };
    // Traced: drag 4 moves band 7 from 35 up to 40, so every band drops 5 dB. Band 2, pinned at 40
    // after step 4, returns to 35, not 38, because the 3 dB it missed were never recorded.
    const Step steps[] = {
        {"linked drag down 3 dB", 5, {39.4, 38.2, 37}, Qt::Key_Down, 0, true, allAt(3)},
        {"linked drag back up", 5, {38.6, 40}, Qt::Key_Down, 0, true, allAt(0)},
        {"single key move", 2, {}, Qt::Key_Down, 38, false, allAt(0, {{2, 38}})},
        {"linked 5 dB stops at -40", 7, {}, Qt::Key_Down, 5, true, allAt(5, {{2, 40}})},
        {"and comes back to -35", 7, {38, 40}, Qt::Key_Down, 0, true, allAt(0, {{2, 35}})},
        {"page keys move 1 dB", 19, {}, Qt::Key_PageDown, 2, false, allAt(0, {{2, 35}, {19, 2}})},
    };
    setStageGains(allAt(0));
    setStageActive(false);
    settle();
    whileOpen(w->btnFilterConfig[1], [&](panels::BandSliderPanel& cw) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            // clearMarks before each step means the marks checked below come from this step's move
            // alone.
            cw.chkLinkSliders->setChecked(s.link);
            clearMarks();
            if (s.dragTo.empty()) {
                keys(cw.sldrGain[s.band], s.key, s.presses);
            } else {
                drag(cw.sldrGain[s.band], s.dragTo);
            }
            EXPECT_EQ(stageGains(), s.after);
            EXPECT_EQ(gainTexts(&cw), textsOf(s.after));
            // A single band move marks all six general stages and sets the countdown to 5.
            for (int s2 = 1; s2 <= 6; ++s2)
                EXPECT_EQ(config::Device().StageChanged[s2], -1);
            EXPECT_EQ(config::RefreshCountdown(), 5);
            // The first move switched the stage on.
            EXPECT_EQ(cw.btnFilterActive->Value(), 1);
            EXPECT_EQ(settings::Model().StageActive[1], 1);
            // The tick sends the marked stages. The log must hold the synthesize command for stage
            // 1's graphic code, and the unit's block must match the gains.
            tick();
            const std::vector<std::string> sent = received();
            EXPECT_NE(std::find(sent.begin(), sent.end(),
                                "192:" + std::to_string(device::SynthesizeCommandValue(1, config::odGraphic20Band))),
                      sent.end());
            expectSentBlock(1, s.after);
        }
    });
}

// The band buttons, and which edits switch an inactive stage on.
TEST_F(GraphicEq, BandButtonsAndAutoActivation)
{
    struct Case {
        const char* button;
        Gains before;
        bool enabled;  // the main window's active button
        Gains after;
        bool activeAfter;
    };
    // Traced: Reduce adds 1 dB to each band up to 40, so 39 becomes 40, 0 becomes 1 and 40 stays.
    // Normalize subtracts the smallest gain, so 40, 12 and 20 become 28, 0 and 8. Maximize sets
    // every band to 40 and leaves the stage off.
    const Case cases[] = {
        {"btnZero", allAt(17), true, allAt(0), true},
        {"btnReduce", allAt(40), true, allAt(40), true},
        {"btnReduce", allAt(39, {{0, 0}, {1, 40}}), true, allAt(40, {{0, 1}}), true},
        {"btnNormalize", allAt(40, {{0, 12}, {1, 20}}), true, allAt(28, {{0, 0}, {1, 8}}), true},
        {"btnNormalize", allAt(40), true, allAt(0), true},
        {"btnMaximize", allAt(5), true, allAt(40), false},
        {"btnZero", allAt(17), false, allAt(0), false},
        {"btnReduce", allAt(3), false, allAt(4), false},
        {"btnNormalize", allAt(40, {{4, 30}}), false, allAt(10, {{4, 0}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.enabled ? "" : " with the stage's button disabled"));
        // Each case starts with the stage off, its own gains sent and no marks, so activation and
        // stored gains come from the one click.
        setStageActive(false, c.enabled);
        setStageGains(c.before);
        settle();
        clearMarks();
        whileOpen(w->btnFilterConfig[1], [&](panels::BandSliderPanel& cw) {
            // Buttons are found by object name, so a renamed button gives a null pointer and the
            // click lands nowhere.
            QTest::mouseClick(cw.findChild<common::GraphicButton*>(c.button), Qt::LeftButton);
            EXPECT_EQ(stageGains(), c.after);
            EXPECT_EQ(gainTexts(&cw), textsOf(c.after));
            EXPECT_EQ(cw.btnFilterActive->Value(), c.activeAfter ? 1 : 0);
        });
        // Checked after OK closes the window, so the model and the main window's button must agree
        // with the window's own button.
        EXPECT_EQ(settings::Model().StageActive[1], c.activeAfter ? 1 : 0);
        EXPECT_EQ(w->btnFilterActive[1]->Value(), c.activeAfter ? 1 : 0);
    }
    // A slider move with the stage's button disabled leaves the stage off too.
    setStageActive(false, false);
    whileOpen(w->btnFilterConfig[1], [&](panels::BandSliderPanel& cw) {
        // Band 0 still holds 10 from the last case, so one Down press gives 11.
        keys(cw.sldrGain[0], Qt::Key_Down, 1);
        EXPECT_EQ(settings::Model().GraphicGains(1, 0), 11);
        EXPECT_EQ(settings::Model().StageActive[1], 0);
    });
}

// In Stereo Linked an equaliser window writes both equaliser blocks and marks only its own stage.
TEST_F(GraphicEq, EqualiserInStereoLinkedWritesBothBlocks)
{
    w->cmbConfig->setCurrentIndex(settings::cmStereoLinked);
    ASSERT_EQ(settings::Model().ChannelConfig, settings::cmStereoLinked);
    // Equaliser 1 is switched on and both equaliser blocks, 9 and 10, are zeroed, so the edit's
    // effect on each row can be seen.
    w->btnEqActive[1]->setEnabled(true);
    if (w->btnEqActive[1]->Value() == 0)
        w->btnEqActive[1]->Click();
    for (int k = 0; k < 20; ++k) {
        settings::Model().BlockGraphicGains(9, k) = 0;
        settings::Model().BlockGraphicGains(10, k) = 0;
    }
    settle();
    clearMarks();
    whileOpen(w->btnEqConfig[1], [&](panels::BandSliderPanel& cw) {
        EXPECT_EQ(cw.windowTitle(), "20-Band Graphic (Left/Right Equalizer)");
        EXPECT_NE(cw.findChild<common::GraphicButton*>("btnEqActive"), nullptr);
        // Four Down presses on band 3 store 4 into both blocks. Only equaliser 1 is marked and no
        // general stage is.
        keys(cw.sldrGain[3], Qt::Key_Down, 4);
        EXPECT_EQ(settings::Model().BlockGraphicGains(9, 3), 4);
        EXPECT_EQ(settings::Model().BlockGraphicGains(10, 3), 4);
        EXPECT_EQ(labelText(&cw, "Gain", 3), "-4");
        EXPECT_EQ(config::Device().EqChanged[1], -1);
        EXPECT_EQ(config::Device().EqChanged[2], 0);
        for (int s = 1; s <= 6; ++s)
            EXPECT_EQ(config::Device().StageChanged[s], 0);
        EXPECT_EQ(config::RefreshCountdown(), 5);
        // received() drains the log so the next settle starts empty. Only block 9 is compared
        // against the unit.
        tick();
        received();
        expectSentBlock(9, allAt(0, {{3, 4}}));
    });

    // The second equaliser's window stores into both rows too, and marks only its own stage.
    settle();
    clearMarks();
    // The second equaliser's window is built directly and never shown. CurrentEq picks the
    // equaliser it edits, and it is set back to 1 afterwards.
    master::State().CurrentEq = 2;
    panels::CtlEq second;
    second.Load();
    keys(second.sldrGain[5], Qt::Key_Down, 2);
    EXPECT_EQ(settings::Model().BlockGraphicGains(9, 5), 2);
    EXPECT_EQ(settings::Model().BlockGraphicGains(10, 5), 2);
    // Band 3 keeps the 4 written by the first window: the second window touches only the band it
    // moved.
    EXPECT_EQ(settings::Model().BlockGraphicGains(10, 3), 4);
    EXPECT_EQ(config::Device().EqChanged[1], 0);
    EXPECT_EQ(config::Device().EqChanged[2], -1);
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(config::Device().StageChanged[s], 0);
    EXPECT_EQ(config::RefreshCountdown(), 5);
    second.Unload();
    master::State().CurrentEq = 1;
}

// The frequency texts are the table's, by bandwidth; the report builder reads a hidden window.
TEST_F(GraphicEq, BandTextsAndTheHiddenWindowsTexts)
{
    struct Case {
        int16_t bandwidth;
        int band;
        const char* frequency;
    };
    // Each row is checked twice, against the label of a hidden window and against GraphicBandText,
    // so the window and the lookup must agree for every listed bandwidth and band.
    const Case cases[] = {
        {0, 0, "40"},  {0, 1, "120"},  {0, 9, "740"}, {0, 19, "3.0K"}, {3, 0, "100"},
        {3, 5, "1.1K"}, {5, 0, "200"}, {5, 5, "2.2K"}, {5, 19, "15K"}, {9, 9, "740"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bandwidth) + " " + std::to_string(c.band));
        settings::Model().BandwidthIndex = c.bandwidth;
        panels::Ctl20Ban hidden;
        hidden.Load();
        EXPECT_EQ(labelText(&hidden, "Frequency", c.band), c.frequency);
        hidden.Unload();
        EXPECT_STREQ(panels::GraphicBandText(c.bandwidth, c.band), c.frequency);
    }
    // A hidden Ctl20Ban reads the gains of the current stage, 4 here, so its Gain(0) shows 12 as
    // "-12".
    settings::Model().BandwidthIndex = 3;
    master::State().CurrentStage = 4;
    settings::Model().GraphicGains(4, 0) = 12;
    panels::Ctl20Ban report;
    report.Load();
    EXPECT_EQ(labelText(&report, "Frequency", 0), "100");
    EXPECT_EQ(labelText(&report, "Gain", 0), "-12");
    EXPECT_EQ(labelText(&report, "Gain", 1), "0");
    report.Unload();
}

// A ".tbg" file stored from the general stage's window recalls into the equaliser's; a cancelled
// or failed recall changes nothing.
TEST_F(GraphicEq, StoreAndRecallBetweenTheTwoWindows)
{
    // Band 0 at 40 makes the recalled slider sit at position 0, which is checked after the recall.
    const Gains stored = allAt(6, {{0, 40}, {19, 1}});
    setStageGains(stored);
    setStageActive(true);
    // Equaliser 1 is switched off, so a recall that switches it on shows in EqActive.
    w->btnEqActive[1]->setEnabled(true);
    if (w->btnEqActive[1]->Value() != 0)
        w->btnEqActive[1]->Click();
    settle();
    clearMarks();
    whileOpen(w->btnFilterConfig[1], [&](panels::BandSliderPanel& cw) {
        // Entering "curve" stores "curve.tbg" in the test's working folder. A store marks nothing,
        // so the countdown stays 0.
        withMemSelect([&] { QTest::mouseClick(cw.btnStore, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) {
                          EXPECT_EQ(dlg.windowTitle(), "Store 20-Band Graphic Filter");
                          enterName(dlg, "curve");
                      });
    });
    ASSERT_TRUE(std::filesystem::is_regular_file(folder / "curve.tbg"));
    EXPECT_EQ(config::RefreshCountdown(), 0);

    auto eqRow = [] {
        Gains g;
        for (int k = 0; k < 20; ++k)
            g[k] = settings::Model().BlockGraphicGains(9, k);
        return g;
    };
    const Gains before = eqRow();
    whileOpen(w->btnEqConfig[1], [&](panels::BandSliderPanel& cw) {
        // Escape, and a file that cannot be read followed by Cancel: nothing changes.
        withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); });
        // A name that cannot be read leaves the dialog open, and Cancel then closes it. The
        // message box this raises is counted below.
        withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) {
                          enterName(dlg, "missing");
                          EXPECT_TRUE(dlg.isVisible());
                          QTest::mouseClick(dlg.btnCancel(), Qt::LeftButton);
                      });
        EXPECT_EQ(eqRow(), before);
        EXPECT_EQ(config::Device().EqChanged[1], 0);
        EXPECT_EQ(config::RefreshCountdown(), 0);
        EXPECT_EQ(cw.btnFilterActive->Value(), 0);
        EXPECT_EQ(settings::Model().EqActive[1], 0);

        // Recall reads the file the general stage stored. It writes equaliser block 9, marks
        // equaliser 1, sets the countdown to 5 and switches the equaliser on.
        withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) {
                          EXPECT_EQ(dlg.windowTitle(), "Recall 20-Band Graphic Equalizer");
                          enterName(dlg, "curve.tbg");
                      });
        EXPECT_EQ(eqRow(), stored);
        EXPECT_EQ(gainTexts(&cw), textsOf(stored));
        EXPECT_EQ(cw.sldrGain[0]->Position(), 0);
        EXPECT_EQ(config::Device().EqChanged[1], -1);
        EXPECT_EQ(config::RefreshCountdown(), 5);
        EXPECT_EQ(settings::Model().EqActive[1], 1);
        tick();
        received();
        expectSentBlock(9, stored);
    });
    // Exactly one "Unable to recall file." message box: the one from the missing file. Escape
    // raised none.
    const std::vector<std::string> t = titles();
    EXPECT_EQ(std::count(t.begin(), t.end(), "Unable to recall file."), 1);

    // Back into the general stage's window, switched off: the recall marks every stage and
    // switches the stage on.
    setStageGains(allAt(0));
    setStageActive(false);
    settle();
    clearMarks();
    // A recall into the general stage's window marks all six stages and switches stage 1 back on,
    // as a slider move does.
    whileOpen(w->btnFilterConfig[1], [&](panels::BandSliderPanel& cw) {
        withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { enterName(dlg, "curve.tbg"); });
        EXPECT_EQ(stageGains(), stored);
        EXPECT_EQ(gainTexts(&cw), textsOf(stored));
        for (int s = 1; s <= 6; ++s)
            EXPECT_EQ(config::Device().StageChanged[s], -1) << s;
        EXPECT_EQ(config::RefreshCountdown(), 5);
        EXPECT_EQ(settings::Model().StageActive[1], 1);
        EXPECT_EQ(cw.btnFilterActive->Value(), 1);
        tick();
        received();
        expectSentBlock(1, stored);
    });
}

TEST_F(GraphicEq, Screenshots)
{
    // The gains spread from 0 to 40 across the bands, so the screenshots show sliders and labels
    // at both ends and in between.
    setStageGains(allAt(10, {{0, 0}, {1, 3}, {2, 8}, {17, 25}, {18, 33}, {19, 40}}));
    for (common::GraphicButton* config : {w->btnFilterConfig[1], w->btnEqConfig[1]}) {
        whileOpen(config, [&](panels::BandSliderPanel& cw) {
            // The window must be exposed before it is grabbed, or the image may be empty.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&cw));
            testsupport::saveReadableScreenshot(cw, "panel_" + cw.objectName());
        });
    }
}

} // namespace
