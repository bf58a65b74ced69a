// The noise EQ window of a broadband stage (CtlNoiseEq), opened from the main window over the
// simulated unit.
#include "curves_fixture.h"

#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "config/level_conversions.h"
#include "panels/adaptive/noise_parms_dialog.h"
#include "panels/curves/noise_eq_panel.h"
#include "settings/conversions.h"
#include "settings/noise_params.h"
#include "settings/indiv_settings.h"
#include "settings/setup_file.h"
#include "support/screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <array>
#include <bit>
#include <cstring>
#include <span>

namespace {

using Reductions = std::array<float, 20>;

constexpr curvestest::BandsAt<float> allAt;

class NoiseEq : public curvestest::CurvesFixture {
protected:
    void SetUp() override
    {
        CurvesFixture::SetUp();
        startWithUnit();
        w->cmbBroadband[1]->setCurrentIndex(settings::bbNoiseEq);
        ASSERT_EQ(settings::Model().BbType[1], settings::bbNoiseEq);
        w->btnBroadbandActive[1]->setEnabled(true);
        if (w->btnBroadbandActive[1]->Value() == 0)
            w->btnBroadbandActive[1]->Click();
        settle();
        panels::NoiseParmsWindow() = nullptr;
    }

    void TearDown() override
    {
        panels::NoiseParmsWindow() = nullptr;
        CurvesFixture::TearDown();
    }

    static Reductions reductions()
    {
        Reductions v;
        for (int i = 0; i < 20; ++i)
            v[i] = settings::Model().NoiseEqReduction(1, i);
        return v;
    }

    static void setReductions(const Reductions& v)
    {
        for (int i = 0; i < 20; ++i)
            settings::Model().NoiseEqReduction(1, i) = v[i];
    }

    static void expectReductions(const Reductions& want)
    {
        const Reductions got = reductions();
        for (int i = 0; i < 20; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-6) << "band " << i;
    }

    // The band values of the broadband stage as the unit stored them: six bins per band.
    void expectStoredOnUnit(const Reductions& want)
    {
        const std::vector<uint8_t> record = unit->record(1);
        for (int i = 0; i < 20; ++i) {
            float v = 0;
            std::memcpy(&v, record.data() + 48 + 4 * 6 * i, sizeof v);
            EXPECT_NEAR(v, want[i], 1e-6) << "band " << i;
        }
    }

    static std::vector<QString> texts(QWidget* cw, const char* name)
    {
        std::vector<QString> t;
        for (int i = 0; i < 20; ++i)
            t.push_back(labelText(cw, name, i));
        return t;
    }

    static std::vector<QString> percentTexts(const Reductions& v)
    {
        std::vector<QString> t;
        for (float r : v)
            t.push_back(QString::number(static_cast<int>(std::nearbyint(r * 100.0f))));  // ties to even
        return t;
    }
};

// Opening resends the stage through its output gain and writes no band.
TEST_F(NoiseEq, OpeningMarksTheStageButWritesNoBand)
{
    const Reductions before = allAt(0.25f, {{3, 0.123456f}});
    setReductions(before);
    clearMarks();
    whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) {
        EXPECT_EQ(cw.windowTitle(), "Noise EQ (Filter 1)");
        EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
        EXPECT_EQ(config::Device().BroadbandChanged[2], 0);
        EXPECT_EQ(config::RefreshCountdown(), 5);
        EXPECT_EQ(reductions(), before);
        EXPECT_EQ(labelText(&cw, "lblGain", 3), "12");
        EXPECT_EQ(labelText(&cw, "lblGain", 0), "25");
    });
}

// A linked move waits five ticks longer than a single move, and every further move restarts the wait.
TEST_F(NoiseEq, LinkedMovesAreSentFiveTicksLater)
{
    setReductions(allAt(0));
    settle();
    whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) {
        settle();
        cw.chkLinkSliders->setChecked(true);
        keys(cw.sldrGain[0], Qt::Key_PageDown, 3);
        expectReductions(allAt(0.3f));
        EXPECT_EQ(texts(&cw, "lblGain"), percentTexts(allAt(0.3f)));
        EXPECT_EQ(config::RefreshCountdown(), 10);
        tick(5);
        EXPECT_EQ(received(), std::vector<std::string>{});
        keys(cw.sldrGain[4], Qt::Key_Up, 5);
        expectReductions(allAt(0.25f));
        EXPECT_EQ(config::RefreshCountdown(), 10);
        tick(5);
        EXPECT_EQ(received(), std::vector<std::string>{});
        tick();
        EXPECT_FALSE(received().empty());
        expectStoredOnUnit(allAt(0.25f));

        // Dragged: each event moves every band by the step since the last one; a band stops at an end.
        drag(cw.sldrGain[7], {0.7, 0.6, 0.9, 1.05});
        expectReductions(allAt(0));
        EXPECT_EQ(texts(&cw, "lblGain"), percentTexts(allAt(0)));
        EXPECT_EQ(config::RefreshCountdown(), 10);

        // Link off: one band, the usual countdown.
        cw.chkLinkSliders->setChecked(false);
        clearMarks();
        keys(cw.sldrGain[0], Qt::Key_PageDown, 3);
        expectReductions(allAt(0, {{0, 0.3f}}));
        EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
        EXPECT_EQ(config::RefreshCountdown(), 5);
        tick();
        received();
        expectStoredOnUnit(allAt(0, {{0, 0.3f}}));
    });
}

// The band buttons, and which edits switch an inactive stage on.
TEST_F(NoiseEq, BandButtonsAndAutoActivation)
{
    struct Case {
        const char* button;
        Reductions before;
        Reductions after;
        bool activeAfter;
    };
    const Case cases[] = {
        {"btnNormalize", allAt(1, {{0, 0.3f}, {1, 0.5f}}), allAt(0.7f, {{0, 0}, {1, 0.2f}}), true},
        {"btnZero", allAt(0.4f), allAt(0), true},
        {"btnMaximize", allAt(0.4f), allAt(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        w->btnBroadbandActive[1]->Click();
        ASSERT_EQ(settings::Model().BbActive[1], 0);
        setReductions(c.before);
        settle();
        whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) {
            settle();
            QTest::mouseClick(cw.findChild<common::GraphicButton*>(c.button), Qt::LeftButton);
            expectReductions(c.after);
            EXPECT_EQ(texts(&cw, "lblGain"), percentTexts(c.after));
            EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
            EXPECT_EQ(config::RefreshCountdown(), 5);
            tick();
            received();
            expectStoredOnUnit(c.after);
        });
        EXPECT_EQ(settings::Model().BbActive[1], c.activeAfter ? 1 : 0);
        if (!c.activeAfter)
            w->btnBroadbandActive[1]->Click();
    }
}

// A band move on a switched-off stage switches it on; the main window's switch leaves the countdown
// at 5, also after a linked move, which alone would wait at 10 (as the next linked move does).
TEST_F(NoiseEq, BandMovesSwitchAnInactiveStageOn)
{
    struct Case {
        bool linked;
        Reductions after;
    };
    const Case cases[] = {
        {false, allAt(0, {{0, 0.1f}})},
        {true, allAt(0.1f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linked ? "linked" : "single");
        setReductions(allAt(0));
        if (settings::Model().BbActive[1] != 0)
            w->btnBroadbandActive[1]->Click();
        settle();
        ASSERT_EQ(settings::Model().BbActive[1], 0);
        whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) {
            settle();
            cw.chkLinkSliders->setChecked(c.linked);
            clearMarks();
            keys(cw.sldrGain[0], Qt::Key_PageDown, 1);
            expectReductions(c.after);
            EXPECT_EQ(settings::Model().BbActive[1], 1);
            EXPECT_EQ(cw.btnFilterActive->Value(), 1);
            EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
            EXPECT_EQ(config::RefreshCountdown(), 5);
            tick();
            received();
            expectStoredOnUnit(c.after);
            keys(cw.sldrGain[0], Qt::Key_PageDown, 1);
            EXPECT_EQ(config::RefreshCountdown(), c.linked ? 10 : 5);
            cw.chkLinkSliders->setChecked(false);
        });
    }
}

// Typed output gains store the nearest word and show it; a word from a setup beyond the
// slider's range survives opening.
TEST_F(NoiseEq, OutputGain)
{
    int16_t& word = settings::Model().BlockOutputGain[7];
    word = 1000;
    settle();
    whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) {
        auto* box = cw.findChild<common::NumericBox*>("txtFilterGain");
        auto* slider = cw.findChild<common::Slider*>("sldrFilterGain");
        ASSERT_TRUE(box && slider);
        EXPECT_EQ(word, 1000);
        EXPECT_EQ(box->text(), "35.9");
        EXPECT_EQ(slider->Position(), slider->PositionMax());
        EXPECT_FLOAT_EQ(slider->PositionMax(), settings::Q4GainToDb(506));
        struct Step {
            const char* typed;
            int16_t word;
            const char* shown;
            bool marked;
        };
        // 45 first: the slider already stands at its top, where the typed gain puts it.
        const Step steps[] = {
            {"45", 506, "30.0", true}, {"10", 51, "10.1", true}, {"45", 506, "30.0", true},
            {"letters", 506, "30.0", false}, {"-3", 16, "0.0", true}, {"nan", 16, "0.0", false},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.typed);
            settle();
            clearMarks();
            box->setFocus();
            box->selectAll();
            box->del();
            QTest::keyClicks(box, s.typed);
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(word, s.word);
            EXPECT_EQ(box->text(), s.shown);
            EXPECT_EQ(config::Device().BroadbandChanged[1], s.marked ? -1 : 0);
            EXPECT_EQ(config::RefreshCountdown(), s.marked ? 5 : 0);
            if (s.marked) {
                tick();
                const std::vector<std::string> sent = received();
                EXPECT_NE(std::find(sent.begin(), sent.end(), "111:" + std::to_string(s.word)), sent.end())
                    << ::testing::PrintToString(sent);
            }
        }
    });
}

// An arrow press on the output gain moves the stored word by one and sends it once: a tenth of a
// dB is less than a word below 30 dB (0.53 dB at 0 dB, 0.17 dB at 10 dB). At an end of the range a
// press changes nothing and sends nothing.
TEST_F(NoiseEq, EachOutputGainArrowPressMovesOneWord)
{
    int16_t& word = settings::Model().BlockOutputGain[7];
    struct Case {
        const char* name;
        int16_t from;
        Qt::Key key;
        std::array<int16_t, 5> words;     // after each press
        std::array<const char*, 5> shown;
    };
    const Case cases[] = {
        {"0 dB, Up", 16, Qt::Key_Up, {17, 18, 19, 20, 21}, {"0.5", "1.0", "1.5", "1.9", "2.4"}},
        {"10 dB, Up", 51, Qt::Key_Up, {52, 53, 54, 55, 56}, {"10.2", "10.4", "10.6", "10.7", "10.9"}},
        {"10 dB, Down", 51, Qt::Key_Down, {50, 49, 48, 47, 46}, {"9.9", "9.7", "9.5", "9.4", "9.2"}},
        {"0 dB, Down", 16, Qt::Key_Down, {16, 16, 16, 16, 16}, {"0.0", "0.0", "0.0", "0.0", "0.0"}},
        {"30 dB, Up", 505, Qt::Key_Up, {506, 506, 506, 506, 506}, {"30.0", "30.0", "30.0", "30.0", "30.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        word = c.from;
        whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) {
            auto* box = cw.findChild<common::NumericBox*>("txtFilterGain");
            auto* slider = cw.findChild<common::Slider*>("sldrFilterGain");
            ASSERT_TRUE(box && slider);
            settle();
            int16_t before = c.from;
            for (std::size_t i = 0; i < c.words.size(); ++i) {
                SCOPED_TRACE(i + 1);
                QTest::keyClick(slider, c.key);
                EXPECT_EQ(word, c.words[i]);
                EXPECT_EQ(box->text(), c.shown[i]);
                const std::vector<std::string> sent = settle();
                const auto gains = std::count_if(sent.begin(), sent.end(),
                                                 [](const std::string& f) { return f.rfind("111:", 0) == 0; });
                EXPECT_EQ(gains, c.words[i] != before ? 1 : 0) << ::testing::PrintToString(sent);
                if (gains == 1)
                    EXPECT_NE(std::find(sent.begin(), sent.end(), "111:" + std::to_string(c.words[i])), sent.end());
                before = c.words[i];
            }
        });
    }
}

// Noise smoothing replaces the whole record with a preset of the bandwidth; Clear asks the unit once.
TEST_F(NoiseEq, NoiseSmoothingAndClear)
{
    settings::ConfigModel& m = settings::Model();
    settings::SetNoiseParams(m.BroadbandParams[1], 3, 4, 0.5f, 0.25f, 0.125f, 2.0f, 0.01f);
    settings::NoiseParams preset{};
    whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) {
        auto* smoothing = cw.findChild<common::GraphicButton*>("btnActive");
        ASSERT_NE(smoothing, nullptr);
        EXPECT_EQ(smoothing->Value(), 0);
        // Its lamp lights green; the window's active button keeps the red one.
        EXPECT_EQ(smoothing->LampColor(), QColor(0, 255, 0));
        EXPECT_EQ(cw.findChild<common::GraphicButton*>("btnFilterActive")->LampColor(), QColor(255, 0, 0));
        settle();
        QTest::mouseClick(smoothing, Qt::LeftButton);
        settings::SmoothedNoiseParams(preset, 0);
        EXPECT_EQ(m.BroadbandParams[1], preset);
        EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
        EXPECT_EQ(config::RefreshCountdown(), 5);
        QTest::mouseClick(smoothing, Qt::LeftButton);
        settings::DefaultNoiseParams(preset, 0);
        EXPECT_EQ(m.BroadbandParams[1], preset);

        settle();
        QTest::mouseClick(cw.findChild<common::GraphicButton*>("btnClear"), Qt::LeftButton);
        EXPECT_EQ(config::Device().BroadbandClear[1], -1);
        EXPECT_EQ(config::RefreshCountdown(), 5);
        tick();
        const std::vector<std::string> sent = received();
        EXPECT_NE(std::find(sent.begin(), sent.end(), "113:1"), sent.end()) << ::testing::PrintToString(sent);
        EXPECT_EQ(config::Device().BroadbandClear[1], 0);
    });
    // The window shows the smoothing preset as pressed when it opens.
    settings::SmoothedNoiseParams(m.BroadbandParams[1], 0);
    whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) {
        EXPECT_EQ(cw.findChild<common::GraphicButton*>("btnActive")->Value(), 1);
    });
}

TEST_F(NoiseEq, FrequencyTexts)
{
    struct Case {
        int bandwidth;
        std::vector<QString> first;
    };
    const Case cases[] = {{0, {"77", "246", "415"}}, {3, {"193", "615"}}, {5, {"387", "1230"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bandwidth);
        settings::Model().BandwidthIndex = static_cast<int16_t>(c.bandwidth);
        panels::CtlNoiseEq hidden;
        hidden.Load();
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(labelText(&hidden, "lblFreq", static_cast<int>(i)), c.first[i]);
        hidden.Unload();
    }
}

// The bar shows the louder of the two broadband blocks in Stereo Linked; a word with bit 15 set
// counts by its level, and words below 1 read as 1. Positions: 20675 is 0 dB, step
// round(0 - 3.9 + 40) = 36, (36 - 1) x 100 / 42 = 83.3 -> 83; 2067 is 20 log10(2067 / 20675) =
// -20.0 dB, step round(-23.9) \ 2 + 30 = 18 -> 40.5 -> 40; 1 is -86.3 dB, below the scale: -2,
// which the bar shows as empty (0).
TEST_F(NoiseEq, OutputLevelBar)
{
    struct Case {
        int16_t config;
        int32_t word7, word8;
        int32_t bar;  // the bar's position
        int32_t word7After;
    };
    const Case cases[] = {
        {settings::cmStereoLinked, 0, 20675, 83, 1},
        {settings::cmStereoLinked, 0x8000, 20675, 83, 0x8000},
        {settings::cmStereoLinked, 0x8000 | 20675, 2067, 83, 0x8000 | 20675},
        {settings::cmStereoLinked, 0x8000 | 2067, 20675, 83, 0x8000 | 2067},
        {settings::cmStereoLinked, 0x8000 | 2067, 1, 40, 0x8000 | 2067},
        {settings::cmStereoLinked, 0x8000, 0, 0, 0x8000},
        {settings::cmMono, 2067, 20675, 40, 2067},
        {settings::cmMono, -5, 20675, 0, 1},
    };
    panels::CtlNoiseEq cw;
    cw.Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.word7) + " " + std::to_string(c.word8));
        settings::Model().ChannelConfig = c.config;
        device::Status().BlockLevelWord[7] = c.word7;
        device::Status().BlockLevelWord[8] = c.word8;
        cw.tmrBargraph_Timer();
        EXPECT_EQ(cw.lbOutput->Value(), c.bar);
        EXPECT_EQ(device::Status().BlockLevelWord[7], c.word7After);
    }
    EXPECT_TRUE(cw.tmrBargraph.isActive());
    EXPECT_EQ(cw.tmrBargraph.interval(), 100);
    cw.Unload();
}

// Ctrl+N opens the noise filter parameter window once it exists; nothing else does.
TEST_F(NoiseEq, CtrlNOpensTheNoiseParameterWindow)
{
    int opened = 0;
    whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&cw));
        QTest::keyClick(cw.sldrGain[3], Qt::Key_N, Qt::ControlModifier);  // no window yet: nothing
        panels::NoiseParmsWindow() = [&](QWidget* owner) {
            EXPECT_EQ(owner, &cw);
            ++opened;
        };
        QTest::keyClick(cw.sldrGain[3], Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(opened, 1);
        QTest::keyClick(cw.findChild<common::NumericBox*>("txtFilterGain"), Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(opened, 2);
        QTest::keyClick(cw.sldrGain[3], Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(cw.sldrGain[3], Qt::Key_N);
        EXPECT_EQ(opened, 2);
    });
}

// The noise filter parameter window switches smoothing on or off: once it is closed the window's
// Noise Smoothing button shows the record's state, and following it marks nothing.
TEST_F(NoiseEq, SmoothingButtonFollowsTheParameterWindow)
{
    panels::NoiseParmsWindow() = [](QWidget* owner) { panels::ShowNoiseParms(owner); };
    settings::ConfigModel& m = settings::Model();
    settings::DefaultNoiseParams(m.BroadbandParams[1], m.BandwidthIndex);
    whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) {
        auto* smoothing = cw.findChild<common::GraphicButton*>("btnActive");
        for (int32_t expected : {1, 0, 1}) {
            SCOPED_TRACE(expected);
            cw.activateWindow();  // the shortcut needs the window active, also after the dialog
            ASSERT_TRUE(QTest::qWaitForWindowActive(&cw));
            int32_t inDialog = -1;
            QTimer::singleShot(0, [&] {
                auto* d = qobject_cast<panels::CtlNoiseParms*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                QTest::mouseClick(d->btnActive, Qt::LeftButton);
                inDialog = d->btnActive->Value();
                clearMarks();  // the dialog's own click marked the slot
                d->close();
            });
            QTest::keyClick(cw.sldrGain[3], Qt::Key_N, Qt::ControlModifier);
            EXPECT_EQ(inDialog, expected);
            EXPECT_EQ(settings::IsSmoothedNoiseParams(m.BroadbandParams[1], m.BandwidthIndex), expected == 1);
            EXPECT_EQ(smoothing->Value(), expected);
            EXPECT_EQ(config::Device().BroadbandChanged[1], 0);
            EXPECT_EQ(config::RefreshCountdown(), 0);
        }
    });
}

// A ".neq" file keeps the bands, the output gain and the noise parameters.
TEST_F(NoiseEq, StoreAndRecall)
{
    settings::ConfigModel& m = settings::Model();
    const Reductions stored = allAt(0.5f, {{0, 0.125f}, {19, 1}});
    setReductions(stored);
    m.BlockOutputGain[7] = 51;
    settings::SmoothedNoiseParams(m.BroadbandParams[1], 0);
    const settings::NoiseParams params = m.BroadbandParams[1];
    whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) {
        withMemSelect([&] { QTest::mouseClick(cw.btnStore, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { enterName(dlg, "noise"); });
        ASSERT_TRUE(std::filesystem::is_regular_file(folder / "noise.neq"));
        QTest::mouseClick(cw.btnMaximize, Qt::LeftButton);
        QTest::mouseClick(cw.findChild<common::GraphicButton*>("btnActive"), Qt::LeftButton);
        w->btnBroadbandActive[1]->Click();
        settle();

        withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); });
        expectReductions(allAt(1));
        EXPECT_EQ(config::RefreshCountdown(), 0);
        EXPECT_EQ(m.BbActive[1], 0);

        withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                      [&](settings::dialogs::MemSelect& dlg) { enterName(dlg, "noise.neq"); });
        expectReductions(stored);
        EXPECT_EQ(texts(&cw, "lblGain"), percentTexts(stored));
        EXPECT_EQ(m.BlockOutputGain[7], 51);
        EXPECT_EQ(cw.findChild<common::NumericBox*>("txtFilterGain")->text(), "10.1");
        EXPECT_EQ(m.BroadbandParams[1], params);
        EXPECT_EQ(cw.findChild<common::GraphicButton*>("btnActive")->Value(), 1);
        EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
        EXPECT_EQ(config::RefreshCountdown(), 5);
        EXPECT_EQ(m.BbActive[1], 1);
        tick();
        received();
        expectStoredOnUnit(stored);
    });
}

// A ".neq" memory stored at 3.2, 8 or 16 kHz, with smoothing or without, recalled at 11 kHz: the
// lamp, packet 0 on the unit, brimvalex.set at exit and the next start all hold the 11 kHz preset
// of the stored choice: 48 buffers and 0.8988253^0.5 (0x3F72B452) smoothed, 0.97^0.5
// (0x3F7C217A) not.
TEST_F(NoiseEq, AMemoryOfAnotherBandwidthBringsThisBandwidthsPreset)
{
    struct Case {
        int16_t storedAt;
        bool smoothed;
    };
    const Case cases[] = {{0, true}, {0, false}, {3, true}, {3, false}, {5, true}, {5, false}};
    settings::ConfigModel& m = settings::Model();
    w->cmbBandwidth->setCurrentIndex(4);
    ASSERT_EQ(m.BandwidthIndex, 4);
    settle();
    const auto expectPreset = [](const settings::NoiseParams& p, bool smoothed) {
        EXPECT_EQ(p.controlFlag, 0);
        EXPECT_EQ(p.minimizationBuffers, 48);
        EXPECT_EQ(std::bit_cast<uint32_t>(p.signalAveraging), smoothed ? 0x3F72B452u : 0x3F7C217Au);
        EXPECT_EQ(std::bit_cast<uint32_t>(p.averageSpectrum), smoothed ? 0x3F72B452u : 0x3F7C217Au);
        EXPECT_EQ(p.noiseEstCompensation, 0.7f);
    };
    // Packet 0 of the unit's record: the noise header.
    const auto expectOnUnit = [&](bool smoothed) {
        settings::NoiseParams onUnit{};
        settings::ReadBytes(onUnit, std::span<const uint8_t, settings::NoiseParamsSize>(unit->record(1).data(),
                                                                                       settings::NoiseParamsSize));
        expectPreset(onUnit, smoothed);
    };
    const auto lamp = [](QWidget& cw) { return cw.findChild<common::GraphicButton*>("btnActive")->Value(); };

    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedAt) + (c.smoothed ? " smoothed" : " not smoothed"));
        auto stored = std::make_unique<settings::ConfigModel>(m);
        if (c.smoothed)
            settings::SmoothedNoiseParams(stored->BroadbandParams[1], c.storedAt);
        else
            settings::DefaultNoiseParams(stored->BroadbandParams[1], c.storedAt);
        ASSERT_TRUE(settings::StoreIndivSettings(*stored, config::Limits(), (folder / "stored.neq").string(),
                                                 settings::istNoiseEq20Band, {1, 1, 1}));
        // The unit runs neither preset before the recall.
        settings::SetNoiseParams(m.BroadbandParams[1], 0, 3, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f);
        config::Device().BroadbandChanged[1] = -1;
        config::RefreshCountdown() = 5;
        settle();

        whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) {
            withMemSelect([&] { QTest::mouseClick(cw.btnRecall, Qt::LeftButton); },
                          [&](settings::dialogs::MemSelect& dlg) { enterName(dlg, "stored.neq"); });
            EXPECT_EQ(lamp(cw), c.smoothed ? 1 : 0);
            const std::vector<std::string> sent = settle();
            EXPECT_NE(std::find(sent.begin(), sent.end(), "P0"), sent.end()) << ::testing::PrintToString(sent);
        });
        expectPreset(m.BroadbandParams[1], c.smoothed);
        expectOnUnit(c.smoothed);

        window->mnuExit->trigger();
        ASSERT_TRUE(window->unloaded());
        auto saved = std::make_unique<settings::ConfigModel>();
        ASSERT_TRUE(settings::LoadSetupFile(*saved, config::DspLimits{}, settings::settingsFilePath(), 1, 0));
        expectPreset(saved->BroadbandParams[1], c.smoothed);

        restart();
        ASSERT_EQ(m.BandwidthIndex, 4);
        ASSERT_EQ(m.BbType[1], settings::bbNoiseEq);
        expectPreset(m.BroadbandParams[1], c.smoothed);
        expectOnUnit(c.smoothed);
        whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) { EXPECT_EQ(lamp(cw), c.smoothed ? 1 : 0); });
    }
}

TEST_F(NoiseEq, Screenshot)
{
    setReductions(allAt(0.3f, {{0, 0.9f}, {1, 0.75f}, {2, 0.5f}, {18, 0.1f}, {19, 0}}));
    settings::Model().BlockOutputGain[7] = 32;
    device::Status().BlockLevelWord[7] = 2067;
    whileOpen(w->btnBroadbandConfig[1], [&](panels::BandSliderPanel& cw) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cw));
        // The output gain stands upright under its box, as in the noise reducer window.
        auto* box = cw.findChild<common::NumericBox*>("txtFilterGain");
        auto* slider = cw.findChild<common::Slider*>("sldrFilterGain");
        ASSERT_TRUE(box && slider);
        EXPECT_EQ(slider->orientation(), Qt::Vertical);
        EXPECT_GT(slider->height(), 3 * slider->width());
        const QRect boxAt(box->mapTo(&cw, QPoint()), box->size());
        const QRect sliderAt(slider->mapTo(&cw, QPoint()), slider->size());
        EXPECT_GT(sliderAt.top(), boxAt.bottom());
        EXPECT_GE(sliderAt.left(), boxAt.left());
        EXPECT_LE(sliderAt.right(), boxAt.right());
        static_cast<panels::CtlNoiseEq&>(cw).tmrBargraph_Timer();
        testsupport::saveReadableScreenshot(cw, "panel_" + cw.objectName());
    });
}

} // namespace
