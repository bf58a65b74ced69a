// The stage frames: layout by input mode and stage count, the type lists and their resets, the
// structural changes, the block buttons and the input level controls.
#include "main_fixture.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "main/type_names.h"
#include "support/slider_probe.h"
#include "support/wheel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <functional>

namespace maintest {
namespace {

using master::MasterControl;

class StageFrames : public MainFixture {
protected:
    MasterControl& startOffline()
    {
        mapCom1("/nonexistent/brimvalex-tty");
        MasterControl& w = start();
        shown.clear();
        return w;
    }
    // Connected and shown, both input levels at 0 dB on their sliders.
    MasterControl& startWithLevelSliders()
    {
        attachUnit();
        MasterControl& w = start();
        m.LevelControlMode = 0;
        m.InputLevelPos[0] = 192;
        m.InputLevelPos[1] = 192;
        w.ConfigMasterControl();
        settleTicks();
        w.show();
        return w;
    }
    settings::ConfigModel& m = settings::Model();
};

TEST_F(StageFrames, ListsHoldTheTypeNamesInTypeOrder)
{
    MasterControl& w = startOffline();
    auto texts = [](QComboBox* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->itemText(i).toStdString());
        return out;
    };
    EXPECT_EQ(texts(w.cmbFilter[4]), std::vector<std::string>(master::FilterTypeNames.begin(), master::FilterTypeNames.end()));
    EXPECT_EQ(texts(w.cmbFilter[4])[16], "Compressor/Expander");
    EXPECT_EQ(texts(w.cmbEq[2]), (std::vector<std::string>{"20-Band Graphic", "Spectral Graphic", "Dual Parametric",
                                                           "Compressor/Expander"}));
    EXPECT_EQ(texts(w.cmbBroadband[1]), (std::vector<std::string>{"Noise Reducer", "Noise EQ", "ASIF"}));
    EXPECT_EQ(texts(w.cmbBandwidth),
              (std::vector<std::string>{"3.2 kHz", "5.4 kHz", "6.5 kHz", "8 kHz", "11 kHz", "16 kHz"}));
    EXPECT_EQ(texts(w.cmbConfig), (std::vector<std::string>{"Mono", "Stereo Linked", "Stereo Independent"}));
}

TEST_F(StageFrames, BlocksFollowTheInputModeAndStageCount)
{
    MasterControl& w = startOffline();
    struct Case {
        int16_t mode;
        int16_t stages;
        const char* visible;  // frames 1..6: 'x' shown
        std::vector<std::string> captions;
        const char* eq1;
        const char* eq2;  // "" = hidden
        const char* bb1;
        const char* bb2;
        bool rightOut;
    };
    const std::vector<std::string> mono = {"Filter 1", "Filter 2", "Filter 3", "Filter 4", "Filter 5", "Filter 6"};
    const std::vector<std::string> linked = {"Left/Right Filter 1", "Left/Right Filter 2", "Left/Right Filter 3",
                                             "Not Available",       "Not Available",       "Not Available"};
    const std::vector<std::string> indep = {"Left Filter 1",  "Left Filter 2",  "Left Filter 3",
                                            "Right Filter 1", "Right Filter 2", "Right Filter 3"};
    const Case cases[] = {
        {0, 1, "x.....", mono, "Equalizer", "", "Filter", "", false},
        {0, 2, "xx....", mono, "Equalizer", "", "Filter", "", false},
        {0, 3, "xxx...", mono, "Equalizer", "", "Filter", "", false},
        {0, 4, "xxxx..", mono, "Equalizer", "", "Filter", "", false},
        {0, 5, "xxxxx.", mono, "Equalizer", "", "Filter", "", false},
        {0, 6, "xxxxxx", mono, "Equalizer", "", "Filter", "", false},
        {1, 1, "x.....", linked, "Left/Right EQ", "", "Left/Right Filter", "", true},
        {1, 2, "xx....", linked, "Left/Right EQ", "", "Left/Right Filter", "", true},
        {1, 3, "xxx...", linked, "Left/Right EQ", "", "Left/Right Filter", "", true},
        {2, 1, "x..x..", indep, "Left Equalizer", "Right Equalizer", "Left Filter", "Right Filter", true},
        {2, 2, "xx.xx.", indep, "Left Equalizer", "Right Equalizer", "Left Filter", "Right Filter", true},
        {2, 3, "xxxxxx", indep, "Left Equalizer", "Right Equalizer", "Left Filter", "Right Filter", true},
        // A mode outside the list is laid out as Mono.
        {7, 2, "xx....", mono, "Equalizer", "", "Filter", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " stages " + std::to_string(c.stages));
        m.ChannelConfig = c.mode;
        m.NumFilters = c.stages;
        w.ConfigureBlocks();
        for (int n = 1; n <= 6; ++n) {
            EXPECT_EQ(!w.fraStage[n]->isHidden(), c.visible[n - 1] == 'x') << n;
            EXPECT_EQ(w.fraStage[n]->title().toStdString(), c.captions[n - 1]) << n;
        }
        EXPECT_EQ(w.fraEq[1]->title().toStdString(), c.eq1);
        EXPECT_EQ(w.fraEq[2]->isHidden(), std::string(c.eq2).empty());
        EXPECT_EQ(w.fraEq[2]->title().toStdString(), std::string(c.eq2).empty() ? "Not Available" : c.eq2);
        EXPECT_EQ(w.fraBroadband[1]->title().toStdString(), c.bb1);
        EXPECT_EQ(w.fraBroadband[2]->isHidden(), std::string(c.bb2).empty());
        EXPECT_EQ(w.lbOutputRight->isHidden(), !c.rightOut);
        EXPECT_EQ(w.lblRightOut->isHidden(), !c.rightOut);
        EXPECT_FALSE(w.lbInputRight->isHidden());
    }
}

TEST_F(StageFrames, TypeChangesResetTheStageDataOnlyWhenTheUserChangesThem)
{
    MasterControl& w = startOffline();
    auto seed = [&] {
        for (int s = 1; s <= 6; ++s) {
            m.MNotchFreq(s, 5) = 1000;
            m.MSlotWidth(s, 16) = 21;
            m.SifCurve(s, 100) = -6;
            m.HiResCurve(s, 459) = -3;
            m.AdaptClearRequest[s] = 0;
            config::Device().StageChanged[s] = 0;
        }
        m.BlockAtten[3] = 100;
        m.BlockOutputGain[3] = 5;
    };
    auto choose = [&](int stage, int type) {
        config::RefreshCountdown() = 0;
        config::Device().CoefDisplayStale = 0;
        config::Device().BuildRequested[stage] = -1;
        w.cmbFilter[stage]->setCurrentIndex(type);
    };

    m.StageType[3] = settings::ftLowpass;
    w.ConfigMasterControl();
    seed();
    choose(3, settings::ftMultipleNotch);
    EXPECT_EQ(m.StageType[3], settings::ftMultipleNotch);
    EXPECT_EQ(m.MNotchFreq(3, 5), 0);
    EXPECT_EQ(m.MSlotWidth(3, 16), 0);
    EXPECT_EQ(m.MNotchFreq(2, 5), 1000);  // other stages keep theirs
    EXPECT_EQ(m.BlockAtten[3], 32767);
    EXPECT_EQ(m.AdaptClearRequest[3], -1);
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(config::Device().StageChanged[s], -1);
    // Designed from the reset data at the next send.
    EXPECT_EQ(config::Device().BuildRequested[3], -1);
    EXPECT_EQ(config::RefreshCountdown(), 5);
    EXPECT_EQ(config::Device().CoefDisplayStale, -1);

    seed();
    choose(3, settings::ftSpectralInverse);
    EXPECT_EQ(m.SifCurve(3, 100), 0);
    EXPECT_EQ(m.BlockAtten[3], 32767);
    EXPECT_EQ(m.BlockOutputGain[3], 16);
    seed();
    choose(3, settings::ftHiResGraphic);
    EXPECT_EQ(m.HiResCurve(3, 459), 0);
    EXPECT_EQ(m.SifCurve(3, 100), -6);
    EXPECT_EQ(config::Device().BuildRequested[3], -1);
    // A type the unit designs cancels a pending build.
    choose(3, settings::ftNotch);
    EXPECT_EQ(config::Device().BuildRequested[3], 0);

    // While a setup loads the stage keeps its data; the amount is still reset.
    seed();
    settings::LoadingSetup = -1;
    choose(3, settings::ftMultipleSlot);
    settings::LoadingSetup = 0;
    EXPECT_EQ(m.MSlotWidth(3, 16), 21);
    EXPECT_EQ(m.BlockAtten[3], 32767);
    EXPECT_EQ(m.AdaptClearRequest[3], 0);

    // Lists set by code run no handler.
    seed();
    m.StageType[2] = settings::ftMultipleNotch;
    w.ConfigMasterControl();
    EXPECT_EQ(w.cmbFilter[2]->currentIndex(), settings::ftMultipleNotch);
    EXPECT_EQ(m.MNotchFreq(2, 5), 1000);
    EXPECT_EQ(m.AdaptClearRequest[2], 0);
    EXPECT_TRUE(w.cmbFilter[2]->isEnabled());
}

TEST_F(StageFrames, AdaptiveTypesShowAdaptAndClear)
{
    MasterControl& w = startOffline();
    w.cmbFilter[5]->setCurrentIndex(settings::ftRefCanceller);
    EXPECT_FALSE(w.btnFilterAdapt[5]->isHidden());
    EXPECT_FALSE(w.btnFilterClear[5]->isHidden());
    w.cmbFilter[5]->setCurrentIndex(settings::ftNotch);
    EXPECT_TRUE(w.btnFilterAdapt[5]->isHidden());
    EXPECT_TRUE(w.btnFilterClear[5]->isHidden());
}

TEST_F(StageFrames, LeavingAnOversizedAdaptiveStageRunsTheFit)
{
    MasterControl& w = startOffline();
    m.StageType[1] = settings::ftOneChAdaptive;
    m.OneChFilterSize[1] = 2048;
    w.ConfigMasterControl();
    config::Limits().ExtraDspStages[1] = 1;
    master::State().DisplayMode = 2;
    int16_t modeDuringFit = -1;
    master::Hooks().recomputeStages = [&](MasterControl&) { modeDuringFit = master::State().DisplayMode; };
    m.AdaptClearRequest[1] = 0;
    w.cmbFilter[1]->setCurrentIndex(settings::ftLowpass);
    EXPECT_EQ(modeDuringFit, 0);  // a full configuration ran, with the display mode 0
    EXPECT_EQ(master::State().DisplayMode, 2);
    EXPECT_EQ(config::Limits().ExtraDspStages[1], 0);
    EXPECT_EQ(m.AdaptClearRequest[1], 0);
}

TEST_F(StageFrames, BroadbandTypeChangeClearsItsLinkedCopyToo)
{
    MasterControl& w = startOffline();
    struct Case {
        int16_t mode;
        bool secondCleared;
    };
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.mode);
        m.ChannelConfig = c.mode;
        m.BbType[1] = settings::bbNoiseReducer;
        w.ConfigMasterControl();
        config::Device().BroadbandClear[1] = 0;
        config::Device().BroadbandClear[2] = 0;
        m.NoiseEqReduction(1, 7) = 0.5f;
        w.cmbBroadband[1]->setCurrentIndex(settings::bbNoiseEq);
        EXPECT_EQ(m.BbType[1], settings::bbNoiseEq);
        EXPECT_EQ(m.NoiseEqReduction(1, 7), 0.0f);
        EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
        EXPECT_EQ(config::Device().BroadbandClear[1], -1);
        EXPECT_EQ(config::Device().BroadbandClear[2], c.secondCleared ? -1 : 0);
        EXPECT_EQ(m.BlockAtten[7], 32767);
        EXPECT_EQ(m.BlockOutputGain[7], 16);
        w.cmbBroadband[1]->setCurrentIndex(settings::bbNoiseReducer);
        EXPECT_EQ(m.NoiseEqReduction(1, 7), 1.0f);
    }
}

TEST_F(StageFrames, EqualiserTypeChangeByTheUserClearsTheCurve)
{
    MasterControl& w = startOffline();
    m.SpectralCurve(1, 20) = -9;
    config::RefreshCountdown() = 0;
    w.cmbEq[1]->setCurrentIndex(settings::eqSpectralGraphic);
    EXPECT_EQ(m.EqType[1], settings::eqSpectralGraphic);
    EXPECT_EQ(m.SpectralCurve(1, 20), 0);
    EXPECT_EQ(config::Device().EqChanged[1], -1);
    EXPECT_EQ(config::RefreshCountdown(), 5);
    // Set by code (a loaded setup): the curve stays.
    m.SpectralCurve(1, 20) = -9;
    m.EqType[1] = settings::eqDualParametric;
    w.ConfigMasterControl();
    EXPECT_EQ(m.SpectralCurve(1, 20), -9);
}

TEST_F(StageFrames, BandwidthAndInputModeRunTheFullConfiguration)
{
    MasterControl& w = startOffline();
    int fullConfigurations = 0;
    master::Hooks().recomputeStages = [&](MasterControl&) { ++fullConfigurations; };

    w.cmbBandwidth->setCurrentIndex(2);
    EXPECT_EQ(m.BandwidthIndex, 2);
    EXPECT_EQ(config::Limits().SampleRate, 14400.0f);
    EXPECT_EQ(fullConfigurations, 1);
    EXPECT_EQ(master::State().EventsEnabled, -1);

    // Mono -> Stereo Independent: broadband 2 is cleared and everything is reconfigured.
    config::Device().BroadbandClear[2] = 0;
    w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
    EXPECT_EQ(m.ChannelConfig, settings::cmStereoIndependent);
    EXPECT_EQ(fullConfigurations, 2);
    EXPECT_FALSE(w.fraStage[4]->isHidden());
    EXPECT_LE(m.NumFilters, 3);
    EXPECT_TRUE(w.optNumFilters[3]->isEnabled() == (config::Limits().MaxFilters >= 4));

    // Stereo Linked -> Stereo Independent keeps the fit and sends at once.
    w.cmbConfig->setCurrentIndex(settings::cmStereoLinked);
    const int before = fullConfigurations;
    config::Limits().ExtraDspStages[1] = 1;  // a full configuration would recompute it
    w.cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
    EXPECT_EQ(m.ChannelConfig, settings::cmStereoIndependent);
    EXPECT_EQ(fullConfigurations, before + 1);  // the window refresh, without the fit
    EXPECT_EQ(config::Limits().ExtraDspStages[1], 1);
    EXPECT_EQ(config::Device().BroadbandChanged[1], 0);  // sent
    EXPECT_EQ(config::RefreshCountdown(), 0);
}

TEST_F(StageFrames, StageCountOptionsFollowTheLimit)
{
    MasterControl& w = startOffline();
    config::Limits().MaxFilters = 3;
    m.NumFilters = 2;
    w.ConfigureStages();
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(w.optNumFilters[i]->isEnabled(), i <= 2) << i;
    EXPECT_TRUE(w.optNumFilters[1]->isChecked());
    EXPECT_EQ(m.NumFilters, 2);  // set by code: no handler

    config::RefreshCountdown() = 0;
    w.optNumFilters[2]->click();
    EXPECT_EQ(m.NumFilters, 3);
    EXPECT_FALSE(w.fraStage[3]->isHidden());
    EXPECT_EQ(config::RefreshCountdown(), 5);
    EXPECT_EQ(config::Device().StageChanged[6], -1);
}

TEST_F(StageFrames, ProcessingSwitchEnablesTheStageButtons)
{
    MasterControl& w = startOffline();
    m.StageActive[2] = 1;
    m.AgcOn = 1;
    m.ProcEnabled = 1;
    w.ConfigMasterControl();
    ASSERT_EQ(w.btnProcEnabled->Value(), 1);

    w.btnProcEnabled->Click();
    EXPECT_EQ(m.ProcEnabled, 0);
    for (common::GraphicButton* b : {w.btnFilterActive[2], w.btnBroadbandActive[1], w.btnEqActive[2], w.btnIhpf,
                                     w.btnOhpf, w.btnAgc})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(w.btnFilterActive[2]->Value(), 1);  // keeps what it shows
    EXPECT_TRUE(w.btnLimiter->isEnabled());
    const int16_t inputHpf = m.InputHpfOn;
    w.Form_KeyDown('I', 4);  // the disabled input high-pass ignores its shortcut
    EXPECT_EQ(m.InputHpfOn, inputHpf);

    m.StageActive[2] = 0;
    w.btnProcEnabled->Click();
    EXPECT_EQ(m.ProcEnabled, 1);
    EXPECT_TRUE(w.btnFilterActive[2]->isEnabled());
    EXPECT_EQ(w.btnFilterActive[2]->Value(), 0);
    EXPECT_EQ(w.btnAgc->Value(), 1);
}

TEST_F(StageFrames, BlockButtonsStoreTheirStateAndFlagTheChange)
{
    MasterControl& w = startOffline();
    m.ProcEnabled = 1;
    m.AdaptEnabled = 1;
    w.ConfigMasterControl();
    config::DeviceState& dev = config::Device();
    struct Case {
        const char* name;
        common::GraphicButton* button;
        int16_t* value;      // the model value the button stores, 1 down / 0 up
        bool flagsAll;       // every general stage marked changed
        int16_t* changed;    // a further change flag set to -1, or none
    };
    const Case cases[] = {
        {"active 4", w.btnFilterActive[4], &m.StageActive[4], true, nullptr},
        {"adapt 2", w.btnFilterAdapt[2], &m.StageAdapt[2], true, nullptr},
        {"broadband 2", w.btnBroadbandActive[2], &m.BbActive[2], true, &dev.BroadbandChanged[2]},
        {"equaliser 1", w.btnEqActive[1], &m.EqActive[1], true, nullptr},
        {"limiter", w.btnLimiter, &m.LimiterOn, false, nullptr},
        {"input high-pass", w.btnIhpf, &m.InputHpfOn, false, nullptr},
        {"output high-pass", w.btnOhpf, &m.OutputHpfOn, false, nullptr},
        {"AGC", w.btnAgc, &m.AgcOn, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int click = 0; click < 2; ++click) {
            for (int s = 1; s <= 6; ++s)
                dev.StageChanged[s] = 0;
            if (c.changed)
                *c.changed = 0;
            config::RefreshCountdown() = 0;
            c.button->Click();
            EXPECT_EQ(*c.value, c.button->Value() == 1 ? 1 : 0);
            EXPECT_EQ(dev.StageChanged[6], c.flagsAll ? -1 : 0);
            if (c.changed) {
                EXPECT_EQ(*c.changed, -1);
            }
            EXPECT_EQ(config::RefreshCountdown(), 5);
        }
    }
    // A stage's clear button asks for one clear of its adaptive filter.
    m.AdaptClearRequest[5] = 0;
    dev.StageChanged[1] = 0;
    w.btnFilterClear[5]->Click();
    EXPECT_EQ(m.AdaptClearRequest[5], -1);
    EXPECT_EQ(dev.StageChanged[1], -1);
}

TEST_F(StageFrames, AdaptSwitchAndClearAll)
{
    MasterControl& w = startOffline();
    for (int s = 1; s <= 6; ++s) {
        m.StageType[s] = s % 2 ? settings::ftRefCanceller : settings::ftNotch;
        m.StageAdapt[s] = s == 3 ? 1 : 0;
        m.AdaptClearRequest[s] = 0;
    }
    m.NumFilters = 1;
    m.AdaptEnabled = 0;
    w.ConfigMasterControl();
    EXPECT_FALSE(w.btnFilterAdapt[3]->isEnabled());
    w.btnAdaptEnabled->Click();
    EXPECT_EQ(m.AdaptEnabled, 1);
    EXPECT_TRUE(w.btnFilterAdapt[3]->isEnabled());
    EXPECT_EQ(w.btnFilterAdapt[3]->Value(), 1);
    EXPECT_EQ(w.btnFilterAdapt[1]->Value(), 0);

    w.btnClearAll->Click();
    for (int s = 1; s <= 6; ++s)  // every adaptive stage, also beyond the stage count
        EXPECT_EQ(m.AdaptClearRequest[s], s % 2 ? -1 : 0) << s;
    EXPECT_EQ(config::Device().BroadbandClear[1], -1);
    EXPECT_EQ(config::Device().BroadbandClear[2], -1);
}

TEST_F(StageFrames, LevelBoxEntriesMoveTheSlider)
{
    MasterControl& w = startOffline();
    m.LevelControlMode = 0;
    w.ConfigMasterControl();
    struct Case {
        const char* entry;
        int position;
        const char* shown;
    };
    const Case cases[] = {
        {"40", 255, "+31.5"}, {"-60", 96, "-48.0"}, {"1.25", 194, "+1.0"}, {"0.25", 192, "0"}, {"-0.5", 191, "-0.5"},
        {"+3", 198, "+3.0"},  {"1e9", 255, "+31.5"}, {"abc", 200, "+4.0"}, {"", 200, "+4.0"}, {"nan", 200, "+4.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        w.sldrLevel[1]->setPosition(200);
        config::RefreshCountdown() = 0;
        w.txtGain[1]->setText(c.entry);
        w.txtGain_LostFocus(1);
        EXPECT_EQ(m.InputLevelPos[1], c.position);
        EXPECT_EQ(w.sldrLevel[1]->Position(), c.position);
        EXPECT_EQ(w.txtGain[1]->text().toStdString(), c.shown);
    }
    EXPECT_EQ(m.InputLevelPos[0], 192);

    // Enter commits; the zero button goes back to 0 dB.
    w.show();
    w.txtGain[0]->setFocus();
    w.txtGain[0]->selectAll();
    QTest::keyClicks(w.txtGain[0], "-12");
    QTest::keyClick(w.txtGain[0], Qt::Key_Return);
    EXPECT_EQ(m.InputLevelPos[0], 168);
    w.btnZeroInputLevel[0]->Click();
    EXPECT_EQ(m.InputLevelPos[0], 192);
    EXPECT_EQ(w.txtGain[0]->text().toStdString(), "0");
    EXPECT_EQ(config::RefreshCountdown(), 5);
}

TEST_F(StageFrames, StoredLevelsSurviveTheSliderRange)
{
    MasterControl& w = startOffline();
    m.InputLevelPos[0] = 100;
    m.InputLevelPos[1] = 250;
    w.ConfigMasterControl();
    EXPECT_EQ(m.InputLevelPos[0], 100);
    EXPECT_EQ(m.InputLevelPos[1], 250);
    EXPECT_EQ(w.txtGain[0]->text().toStdString(), "-46.0");
    EXPECT_EQ(w.txtGain[1]->text().toStdString(), "+29.0");
}

// A level box commits only what the user typed, once: moving the focus through it, or Enter
// without an edit, stores and marks nothing. A click on the frame commits a pending entry.
TEST_F(StageFrames, LevelBoxCommitsOnlyTypedText)
{
    MasterControl& w = startOffline();
    m.LevelControlMode = 0;
    m.InputLevelPos[0] = 100;  // -46 dB
    w.ConfigMasterControl();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    common::NumericBox* box = w.txtGain[0];
    ASSERT_EQ(box->text().toStdString(), "-46.0");
    const auto typeInto = [box](const char* text) {
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, text);  // replaces the selected text
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        int16_t level;  // (dB * 2) + 192
        const char* shown;
        int16_t countdown;
    };
    const Case cases[] = {
        {"tabbed through",
         [&] {
             box->setFocus(Qt::TabFocusReason);
             QTest::keyClick(box, Qt::Key_Tab);
             EXPECT_FALSE(box->hasFocus());
         },
         100, "-46.0", 0},
        {"Enter without an edit",
         [&] {
             box->setFocus(Qt::TabFocusReason);
             QTest::keyClick(box, Qt::Key_Return);
         },
         100, "-46.0", 0},
        {"typed, then a click on the frame",
         [&] {
             typeInto("-12");
             QTest::mouseClick(w.fraInput, Qt::LeftButton, {}, QPoint(3, 3));
         },
         168, "-12.0", 5},
        {"typed and Enter twice",
         [&] {
             typeInto("+3");
             QTest::keyClick(box, Qt::Key_Return);
             config::RefreshCountdown() = 0;
             QTest::keyClick(box, Qt::Key_Return);
         },
         198, "+3.0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config::RefreshCountdown() = 0;
        c.act();
        EXPECT_EQ(m.InputLevelPos[0], c.level);
        EXPECT_EQ(box->text().toStdString(), c.shown);
        EXPECT_EQ(config::RefreshCountdown(), c.countdown);
    }
}

// A drag leaves the level slider between two positions; a half goes to the even one, as every
// rounding of the program does. With the pointer's travel 256 pixels over the 159 positions
// (96..255), 128 pixels are 79.5 positions: from 180 down to 100.5, which is 100 (-46.0 dB),
// where rounding halves away from zero made it 101 (-45.5 dB).
TEST_F(StageFrames, ADraggedLevelRoundsHalvesToEven)
{
    MasterControl& w = startWithLevelSliders();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Case {
        int side;
        int16_t from;
        int pixels;        // downwards
        int16_t position;  // dB x 2 + 192
        const char* shown;
        int command;  // left: the rate and the level in the low byte; right: the level
    };
    const Case cases[] = {
        {0, 180, 128, 100, "-46.0", 0},  // 100.5
        {1, 182, 128, 102, "-45.0", 1},  // 102.5
        {0, 97, -128, 176, "-8.0", 0},   // 176.5
        {1, 100, -128, 180, "-6.0", 1},  // 179.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.pixels));
        common::Slider* slider = w.sldrLevel[c.side];
        slider->resize(slider->width(), 11 + 256);  // the pointer is 11 pixels long
        slider->setPosition(c.from);
        settleTicks();
        received();
        slider->repaint();
        const int middle = slider->height() - 1 - static_cast<int>(std::lround(testsupport::PointerAlong(*slider)));
        const QPoint at(slider->width() / 2, middle);
        QTest::mousePress(slider, Qt::LeftButton, {}, at);
        QTest::mouseMove(slider, at + QPoint(0, c.pixels / 2));
        QTest::mouseMove(slider, at + QPoint(0, c.pixels));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at + QPoint(0, c.pixels));
        EXPECT_EQ(m.InputLevelPos[c.side], c.position);
        EXPECT_EQ(w.txtGain[c.side]->text().toStdString(), c.shown);
        settleTicks();
        std::vector<int> levels;
        for (const std::string& frame : received())
            if (frame.rfind(std::to_string(c.command) + ":", 0) == 0)
                levels.push_back(std::stoi(frame.substr(frame.find(':') + 1)) & 0xFF);
        ASSERT_FALSE(levels.empty());
        EXPECT_EQ(levels.back(), c.position);
    }
}

// A level typed without Enter, then a press on its slider's pointer where it is drawn: the press
// takes the focus first (the box commits, the pointer moves but is not yet redrawn) and then
// lands on the pointer the user saw, which it only grabs. The unit gets the typed level, once.
// Also after the window was minimized and restored, which shows the old picture unpainted.
TEST_F(StageFrames, ATypedLevelStaysWhenAPressOnItsPointerTakesTheFocus)
{
    MasterControl& w = startWithLevelSliders();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Case {
        int side;
        const char* typed;
        int16_t position;  // dB x 2 + 192
        int command;       // left: the rate and the level in the low byte; right: the level
        const char* shown;
        bool minimized = false;  // and restored, before the typing
    };
    const Case cases[] = {{0, "+20", 232, 0, "+20.0"},
                          {1, "-6", 180, 1, "-6.0"},
                          {0, "+15", 222, 0, "+15.0", true},
                          {1, "-6", 180, 1, "-6.0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.minimized ? ", minimized" : ""));
        common::Slider* slider = w.sldrLevel[c.side];
        common::NumericBox* box = w.txtGain[c.side];
        QApplication::processEvents();
        const double drawn = testsupport::PointerAlong(*slider);  // 0 dB, from the bottom
        ASSERT_GE(drawn, 0);
        const QPoint at(slider->width() / 2, slider->height() - 1 - static_cast<int>(drawn));
        if (c.minimized) {
            w.showMinimized();
            w.showNormal();
            if (!w.isActiveWindow())
                QApplication::setActiveWindow(&w);
            ASSERT_TRUE(w.isActiveWindow());
        }
        received();
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, c.typed);  // over the selected text
        int moves = 0;
        int userMoves = 0;
        const QMetaObject::Connection counting[] = {
            QObject::connect(slider, &common::Slider::positionChanged, [&moves](double) { ++moves; }),
            QObject::connect(slider, &common::Slider::userChanged, [&userMoves](double) { ++userMoves; })};
        slider->setFocus(Qt::MouseFocusReason);  // as a real press does before it arrives
        QTest::mousePress(slider, Qt::LeftButton, {}, at);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
        for (const QMetaObject::Connection& connection : counting)
            QObject::disconnect(connection);
        EXPECT_EQ(m.InputLevelPos[c.side], c.position);
        EXPECT_EQ(slider->Position(), c.position);
        EXPECT_EQ(box->text().toStdString(), c.shown);
        EXPECT_EQ(moves, 1);
        EXPECT_EQ(userMoves, 0);
        settleTicks();
        std::vector<int> levels;
        for (const std::string& frame : received())
            if (frame.rfind(std::to_string(c.command) + ":", 0) == 0)
                levels.push_back(std::stoi(frame.substr(frame.find(':') + 1)) & 0xFF);
        EXPECT_EQ(levels, std::vector<int>{c.position});
        // The pointer stands at the typed level: 40 or 12 of the 159 positions (96..255) above or
        // below 0 dB, on the travel of the 11 pixels long pointer.
        QApplication::processEvents();
        const double travel = slider->height() - 11;
        EXPECT_NEAR(testsupport::PointerAlong(*slider) - drawn, (c.position - 192) * travel / 159, 1);
        slider->setPosition(192);
        settleTicks();
    }
}

TEST_F(StageFrames, LevelControlsMenuSwitchesTheControls)
{
    MasterControl& w = startOffline();
    m.LevelControlMode = 0;
    w.ConfigMasterControl();
    EXPECT_TRUE(w.mnuLevelControls->isChecked());
    w.mnuLevelControls->trigger();
    EXPECT_EQ(m.LevelControlMode, 1);
    EXPECT_FALSE(w.mnuLevelControls->isChecked());
    EXPECT_FALSE(w.sldrLevel[0]->isEnabled());
    EXPECT_FALSE(w.txtGain[1]->isEnabled());
    EXPECT_FALSE(w.btnZeroInputLevel[1]->isEnabled());
    EXPECT_TRUE(w.lblGain->isHidden());
    EXPECT_EQ(w.sldrLevel[1]->PointerColor(), 0xC0C0C0u);
    EXPECT_FALSE(config::Shadow().OldInputLevelPos[0].has_value());
    w.mnuLevelControls->trigger();
    EXPECT_EQ(w.sldrLevel[1]->PointerColor(), 0x800000u);
    EXPECT_FALSE(w.lblGain->isHidden());
}

// Each edit reaches the unit as its commands at the next tick.
TEST_F(StageFrames, EditsArriveAtTheUnit)
{
    attachUnit();
    MasterControl& w = start();
    ASSERT_TRUE(shown.empty());
    m.ProcEnabled = 1;
    m.InputHpfOn = 0;
    m.OutputHpfOn = 0;
    m.ChannelConfig = settings::cmMono;
    m.NumFilters = 1;
    m.StageType[2] = settings::ftLowpass;
    m.StageActive[2] = 1;
    config::ConfigureDevice(true);
    settleTicks();
    struct Sent {
        int command;
        int value;  // -1: any value
    };
    struct Case {
        const char* edit;
        std::function<void()> act;
        std::vector<Sent> sent;
    };
    const Case cases[] = {
        {"limiter on",
         [&] {
             if (w.btnLimiter->Value() == 0)
                 w.btnLimiter->Click();
         },
         {{4, -1}}},
        {"right level +3 dB",
         [&] {
             w.txtGain[1]->setText("+3");
             w.txtGain_LostFocus(1);
         },
         {{1, 198}}},
        {"clear all", [&] { w.btnClearAll->Click(); }, {{113, 3}}},
        // Input high-pass on, output high-pass off, processing on.
        {"input high-pass on", [&] { w.btnIhpf->Click(); }, {{5, 0x8FFF}, {6, 0xFFF}, {7, 0xFFF}}},
        {"processing off", [&] { w.btnProcEnabled->Click(); }, {{5, 0xFFF}}},
        {"processing on", [&] { w.btnProcEnabled->Click(); }, {{5, 0x8FFF}}},
        {"second stage in use", [&] { w.optNumFilters[1]->click(); }, {{85, -1}}},
        // The unit designs the notch: its block gets the design values and the synthesis command.
        {"second stage a notch", [&] { w.cmbFilter[2]->setCurrentIndex(settings::ftNotch); }, {{192, -1}}},
        // The broadband blocks, fed by the last stage in use, now take what the bypassed stage takes.
        {"second stage bypassed", [&] { w.btnFilterActive[2]->Click(); }, {{38, -1}, {39, -1}}},
        {"AGC on", [&] { w.btnAgc->Click(); }, {{19, -1}}},
        // Structural changes send everything at once, through the full configuration.
        {"bandwidth 6.5 kHz", [&] { w.cmbBandwidth->setCurrentIndex(2); },
         {{0, 0xC000 + m.InputLevelPos[0]}, {89, 255}, {113, 255}}},
        {"stereo linked", [&] { w.cmbConfig->setCurrentIndex(settings::cmStereoLinked); }, {{42, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        tickUntil([] { return device::Link().PendingTicks == 0; }, "no poll outstanding");
        unit->clearTrace();
        c.act();
        if (config::RefreshCountdown() != 0) {
            ASSERT_EQ(config::RefreshCountdown(), 5);
            tick();
        }
        EXPECT_EQ(config::RefreshCountdown(), 0);
        const std::vector<std::string> got = received();
        for (const Sent& want : c.sent) {
            const std::string prefix =
                std::to_string(want.command) + ":" + (want.value >= 0 ? std::to_string(want.value) : "");
            const bool sent = std::any_of(got.begin(), got.end(), [&](const std::string& f) {
                return want.value >= 0 ? f == prefix : f.rfind(prefix, 0) == 0;
            });
            EXPECT_TRUE(sent) << prefix << " in " << ::testing::PrintToString(got);
        }
    }
    EXPECT_NE(*unit->lastValue(4) & 0x8000, 0);
    EXPECT_NE(*unit->lastValue(19) & 0x8000, 0);
    EXPECT_NE(*unit->lastValue(42) & 0x8000, 0);  // linked
    EXPECT_EQ(m.StageActive[2], 0);
    EXPECT_TRUE(shown.empty());
}

// A wheel turn over a list without the focus chooses nothing: not the stage type (which would
// clear a multiple notch's bands), not the bandwidth or input mode (each a full configuration).
// With the focus the wheel chooses as before.
TEST_F(StageFrames, ListsTakeTheWheelOnlyWithTheFocus)
{
    attachUnit();
    MasterControl& w = start();
    m.ChannelConfig = settings::cmStereoIndependent;
    m.NumFilters = 3;
    m.StageType[2] = settings::ftMultipleNotch;
    m.MNotchFreq(2, 1) = 600;
    m.MNotchWidth(2, 1) = 40;
    config::ConfigureDevice(true);
    settleTicks();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.btnLimiter->setFocus(Qt::OtherFocusReason);
    received();

    std::vector<QComboBox*> lists = {w.cmbBandwidth, w.cmbConfig};
    for (int n = 1; n <= 6; ++n)
        lists.push_back(w.cmbFilter[n]);
    for (int n = 1; n <= 2; ++n) {
        lists.push_back(w.cmbEq[n]);
        lists.push_back(w.cmbBroadband[n]);
    }
    const auto model = std::make_unique<settings::ConfigModel>(m);
    const auto device = std::make_unique<config::DeviceState>(config::Device());
    for (QComboBox* list : lists) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_TRUE(list->isVisible());
        const int index = list->currentIndex();
        // Down and up again: one of the two moves any list that the wheel reaches.
        ASSERT_TRUE(testsupport::TurnWheelOver(*list, -1));
        ASSERT_TRUE(testsupport::TurnWheelOver(*list, 1));
        EXPECT_EQ(list->currentIndex(), index);
        EXPECT_FALSE(list->hasFocus());
        EXPECT_TRUE(m == *model);
        EXPECT_TRUE(config::Device() == *device);
        EXPECT_EQ(config::RefreshCountdown(), 0);
        EXPECT_TRUE(received().empty());
    }

    // With the focus, one notch towards the user picks the next type, Slot; the notch back picks
    // Multiple Notch again, with its bands cleared.
    w.cmbFilter[2]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w.cmbFilter[2]->hasFocus());
    ASSERT_TRUE(testsupport::TurnWheelOver(*w.cmbFilter[2], -1));
    EXPECT_EQ(w.cmbFilter[2]->currentIndex(), settings::ftSlot);
    EXPECT_EQ(m.StageType[2], settings::ftSlot);
    EXPECT_EQ(config::RefreshCountdown(), 5);
    ASSERT_TRUE(testsupport::TurnWheelOver(*w.cmbFilter[2], 1));
    EXPECT_EQ(m.StageType[2], settings::ftMultipleNotch);
    EXPECT_EQ(m.MNotchFreq(2, 1), 0);
    // And over the bandwidth list with the focus, 5.4 kHz: a full configuration, sent at once.
    const int16_t bandwidth = m.BandwidthIndex;
    w.cmbBandwidth->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testsupport::TurnWheelOver(*w.cmbBandwidth, bandwidth == 0 ? -1 : 1));
    EXPECT_EQ(m.BandwidthIndex, bandwidth == 0 ? 1 : bandwidth - 1);
    EXPECT_FALSE(received().empty());
}

} // namespace
} // namespace maintest
