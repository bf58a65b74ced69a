// The ASIF window on its own: the analyser take-over and its return, the texts a hidden load
// leaves for the report, the edits and what they mark, the two views and their axes, the markers
// and the readout under the mouse, and the output meter.
#include "panels/panel_fixture.h"
#include "stand_in_master.h"

#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/device_state.h"
#include "device/link_state.h"
#include "device/main_window_services.h"
#include "device/polls.h"
#include "panels/fixed/master_state.h"
#include "panels/spectral/ctl_asif.h"
#include "panels/spectral/spectrum_plot.h"
#include "panels/spectral/spectrum_plot_math.h"
#include "settings/asif_settings.h"
#include "support/test_support.h"
#include "support/event_wait.h"
#include "support/screenshots.h"
#include "support/wheel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <map>
#include <string>

namespace {

class AsifWindow : public paneltest::PanelFixture {
protected:
    StandInMaster master;
    settings::ConfigModel& m = settings::Model();

    void SetUp() override
    {
        master::State() = master::MasterState{};
        master::State().CurrentBroadband = 1;
        master.activeSlot = 1;
        device::Status() = *std::make_unique<device::StatusData>();
        device::Link() = device::LinkState{};
        m.BbType[1] = settings::bbAsif;
        m.Asif[1].lowerHz = 500;
        m.Asif[1].upperHz = 2000;
    }

    static settings::AnalyzerSettings userAnalyzer() { return {3, 0, 0, 4, 2, 5, 7, 2, 11, 9, 5}; }

    static void typeInto(common::NumericBox* box, const char* text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    static void clearBroadbandMarks()
    {
        config::Device().BroadbandChanged.fill(0);
        config::RefreshCountdown() = 0;
    }

    static std::vector<std::string> labels(const panels::CtlASIF& w)
    {
        std::vector<std::string> texts;
        for (QLabel* l : w.lblAxes)
            texts.push_back(l->text().toStdString());
        return texts;
    }
};

// Load takes the analyser over and Unload gives it back, shown or hidden, with the range of the
// ASIF trace; a view switch on an instance not yet loaded loads it first, so it gives back what
// was there before the call.
TEST_F(AsifWindow, AnalyzerTakeOverAndReturn)
{
    enum class Use { Shown, Hidden, FilterViewFirst };
    for (Use use : {Use::Shown, Use::Hidden, Use::FilterViewFirst}) {
        SCOPED_TRACE(static_cast<int>(use));
        m.SpecSettings = userAnalyzer();
        master::State().DisplayMode = 2;
        device::Status().AsifTraceRange = 200;  // as another ASIF window left it
        master.suspended = master.resumed = 0;
        QPointer<panels::CtlASIF> w = new panels::CtlASIF;
        if (use == Use::FilterViewFirst) {
            w->optDisplay_Click(1);
            EXPECT_TRUE(w->loaded());
            EXPECT_EQ(master::State().DisplayMode, 4);
            EXPECT_EQ(m.SpecSettings.run, 0);
            EXPECT_EQ(device::Status().AsifTraceRange, 100);
            EXPECT_EQ(labels(*w).front(), "15");  // peak 0: top 15
        } else {
            w->Load();
            const settings::AnalyzerSettings& a = m.SpecSettings;
            EXPECT_EQ(a.averagesExp, 2);
            EXPECT_EQ(a.averagerMode, 1);
            EXPECT_EQ(a.clearAverager, 1);
            EXPECT_EQ(a.trace1Gain, 0);
            EXPECT_EQ(a.trace2Gain, 0);
            EXPECT_EQ(a.traceSelect, 1);
            EXPECT_EQ(a.run, 1);
            EXPECT_EQ(master::State().DisplayMode, 3);
            EXPECT_TRUE(w->chkTrace[0]->isChecked());
            EXPECT_FALSE(w->chkTrace[1]->isChecked());
            EXPECT_EQ(w->cmbRange->currentText(), "100");
        }
        EXPECT_EQ(master.suspended, 1);
        EXPECT_FALSE(w->tmrAsifDisp.isActive());
        if (use == Use::Shown) {
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            w->Activated();
            EXPECT_TRUE(w->tmrAsifDisp.isActive());
            EXPECT_TRUE(w->tmrBargraph.isActive());
            QTest::mouseClick(w->btnOK, Qt::LeftButton);
            ASSERT_TRUE(testsupport::waitUntil([&] { return w.isNull(); }));
        } else {
            w->Unload();
            delete w;
        }
        settings::AnalyzerSettings expected = userAnalyzer();
        expected.clearAverager = 1;
        if (use == Use::Shown)
            expected.averagerMode = 1;
        EXPECT_EQ(m.SpecSettings, expected);
        EXPECT_EQ(master::State().DisplayMode, 2);
        EXPECT_EQ(device::Status().AsifTraceRange, 200);
        EXPECT_EQ(master.resumed, 1);
        EXPECT_EQ(config::RefreshCountdown(), 5);
    }
}

TEST_F(AsifWindow, TraceSourcesBySlotAndChannels)
{
    struct Case {
        int16_t channels;
        int slot;
        int16_t input, output;
    };
    const Case cases[] = {{settings::cmMono, 1, 8, 12},
                          {settings::cmMono, 2, 8, 12},
                          {settings::cmStereoLinked, 1, 8, 12},
                          {settings::cmStereoLinked, 2, 11, 13},
                          {settings::cmStereoIndependent, 2, 11, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " " + std::to_string(c.slot));
        m.ChannelConfig = c.channels;
        m.NumFilters = 3;
        master::State().CurrentBroadband = static_cast<int16_t>(c.slot);
        panels::CtlASIF w;
        w.Load();
        w.Activated();
        EXPECT_EQ(m.SpecSettings.trace1Source, c.input);
        EXPECT_EQ(m.SpecSettings.trace2Source, c.output);
        w.Unload();
    }
}

// What the report reads of a hidden window; a stored lower limit of 0 stays 0.
TEST_F(AsifWindow, HiddenLoadShowsTheSlotForTheReport)
{
    struct Case {
        int32_t operation, shape, lower, upper, autoGain;
        int16_t atten, gain;
        const char *loFrame, *hiFrame, *lo, *hi, *range, *outGain;
        bool editEnabled;
    };
    const Case cases[] = {
        {1, 0, 0, 3200, 0, 32767, 16, "Lower Voice Limit", "Upper Voice Limit", "0", "3200", "100", "0.0", false},
        {2, 3, 300, 1200, 1, 16384, 506, "Lower Noise Limit", "Upper Noise Limit", "300", "1200", "50", "30.0", true},
        {2, 1, 9000, 9999, 0, 0, 1, "Lower Noise Limit", "Upper Noise Limit", "3100", "3200", "0", "-24.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lo);
        settings::AsifSettings& r = m.Asif[1];
        r.operation = c.operation;
        r.outputShape = c.shape;
        r.lowerHz = c.lower;
        r.upperHz = c.upper;
        r.autoGain = c.autoGain;
        r.adaptRate = 0.0123f;
        m.BlockAtten[7] = c.atten;
        m.BlockOutputGain[7] = c.gain;
        {
            panels::CtlASIF w;
            w.Load();
            EXPECT_EQ(w.fraLoAttack->title(), c.loFrame);
            EXPECT_EQ(w.fraHiAttack->title(), c.hiFrame);
            EXPECT_EQ(w.txtLoAttack->text(), c.lo);
            EXPECT_EQ(w.txtHiAttack->text(), c.hi);
            EXPECT_EQ(w.txtRange->text(), c.range);
            EXPECT_EQ(w.txtFilterGain->text(), c.outGain);
            EXPECT_EQ(w.chkAutoGain->isChecked(), c.autoGain == 1);
            EXPECT_EQ(w.btnEdit->isEnabled(), c.editEnabled);
            EXPECT_EQ(w.optMode[c.operation - 1]->isChecked(), true);
            const char* const shapes[] = {"Flat", "Pink", "Voice", "Custom"};
            EXPECT_EQ(w.optCurve[c.shape]->text(), shapes[c.shape]);
            EXPECT_EQ(w.lblBandwidth->text(), "3234");
            w.Unload();
        }
        // The stored values go back as they were, but brought into the bandwidth, 100 Hz apart.
        EXPECT_EQ(r.lowerHz, std::stoi(c.lo));
        EXPECT_EQ(r.upperHz, std::stoi(c.hi));
        EXPECT_EQ(m.BlockAtten[7], c.atten);
        EXPECT_EQ(m.BlockOutputGain[7], c.gain);
        EXPECT_EQ(r.adaptRate, 0.0123f);
    }
}

// A key moves its slider one key step the way it names on screen and stores the slider's value:
// the adapt rate 10^position (the position steps 0.0001, a page 0.01, but at least one shown
// decimal), the amount (1 - position) 32767 with the full amount at the top (0.01 for both
// keys), the gain 16 10^(dB / 20) (1 dB for both), the limits in Hz (1 for both). A stored gain
// word beyond the slider stays until a key moves the slider off its end.
TEST_F(AsifWindow, SliderKeysStoreTheirValues)
{
    struct Case {
        const char* slider;
        Qt::Key key;
        int16_t amount, gain;
        double stored;
        const char* box;
        const char* shown;
    };
    const auto rate = [this] { return static_cast<double>(m.Asif[1].adaptRate); };
    const auto amount = [this] { return static_cast<double>(m.BlockAtten[7]); };
    const auto gain = [this] { return static_cast<double>(m.BlockOutputGain[7]); };
    const auto lower = [this] { return static_cast<double>(m.Asif[1].lowerHz); };
    const auto upper = [this] { return static_cast<double>(m.Asif[1].upperHz); };
    const std::map<std::string, std::function<double()>> readers = {
        {"sldrAdapt", rate}, {"sldrRange", amount}, {"sldrFilterGain", gain}, {"sldrLoAttack", lower},
        {"sldrHiAttack", upper}};
    const Case cases[] = {
        // 10^-1.9999 would still show 0.0100: the press goes on to the next shown rate; 10^-2.01
        {"sldrAdapt", Qt::Key_Right, 0, 16, 0.0101, "txtAdapt", "0.0101"},
        {"sldrAdapt", Qt::Key_PageDown, 0, 16, 0.0097723724, "txtAdapt", "0.0098"},
        // 0.99 * 32767 = 32439.3; 0.01 * 32767 = 327.67
        {"sldrRange", Qt::Key_Down, 32767, 16, 32439, "txtRange", "99"},
        {"sldrRange", Qt::Key_Up, 0, 16, 328, "txtRange", "1"},
        {"sldrRange", Qt::Key_PageUp, 0, 16, 328, "txtRange", "1"},
        {"sldrRange", Qt::Key_Up, 32767, 16, 32767, "txtRange", "100"},
        // 16 * 10^(1/20) = 17.95, shown 20 log10(18/16) = 1.02; 16 * 10^(-1/20) = 14.26 (-1.16 dB)
        {"sldrFilterGain", Qt::Key_Up, 0, 16, 18, "txtFilterGain", "1.0"},
        {"sldrFilterGain", Qt::Key_PageDown, 0, 16, 14, "txtFilterGain", "-1.2"},
        // The top is the word 506 (30.0006 dB); 16 * 10^(29.0006/20) = 450.96 (29.0 dB)
        {"sldrFilterGain", Qt::Key_Up, 0, 1000, 1000, "txtFilterGain", "35.9"},
        {"sldrFilterGain", Qt::Key_Down, 0, 1000, 451, "txtFilterGain", "29.0"},
        // 8 is -6.02 dB, inside this slider; 16 * 10^(-7.02/20) = 7.13 (-7.18 dB)
        {"sldrFilterGain", Qt::Key_Down, 0, 8, 7, "txtFilterGain", "-7.2"},
        // Below -18 dB a word is more than the 1 dB step (16 * 10^(-23.08/20) = 1.12): a press
        // still moves one word, to 20 log10(2/16) = -18.06 dB, and back to 1 (-24.08 dB).
        {"sldrFilterGain", Qt::Key_Up, 0, 1, 2, "txtFilterGain", "-18.1"},
        {"sldrFilterGain", Qt::Key_Down, 0, 2, 1, "txtFilterGain", "-24.1"},
        {"sldrLoAttack", Qt::Key_Right, 0, 16, 501, "txtLoAttack", "501"},
        {"sldrHiAttack", Qt::Key_PageDown, 0, 16, 1999, "txtHiAttack", "1999"},
    };
    m.Asif[1].autoGain = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slider << " key " << c.key << " amount " << c.amount << " gain " << c.gain);
        m.Asif[1].adaptRate = 0.01f;
        m.Asif[1].lowerHz = 500;
        m.Asif[1].upperHz = 2000;
        m.BlockAtten[7] = c.amount;
        m.BlockOutputGain[7] = c.gain;
        panels::CtlASIF w;
        w.Load();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        clearBroadbandMarks();
        auto* s = child<common::Slider>(&w, c.slider);
        QTest::keyClick(s, c.key);
        EXPECT_NEAR(readers.at(c.slider)(), c.stored, 1e-9);
        EXPECT_EQ(child<common::NumericBox>(&w, c.box)->text(), c.shown);
        w.Unload();
    }
}

// Every key press on the rate moves what the box shows: the slider's log step where it passes a
// shown decimal, else the next shown rate; the ends stay.
TEST_F(AsifWindow, EveryRateKeyMovesTheShownRate)
{
    struct Case {
        float from;
        Qt::Key key;
        double stored;
        const char* shown;
    };
    const Case cases[] = {
        {0.01f, Qt::Key_Left, 0.0099, "0.0099"},
        {0.001f, Qt::Key_PageUp, 0.0011, "0.0011"},
        {0.0002f, Qt::Key_PageDown, 0.0001, "0.0001"},
        // 0.5 10^0.0001 = 0.500115 and 0.5 10^0.01 = 0.511646: the log steps already show
        {0.5f, Qt::Key_Right, 0.5001151562, "0.5001"},
        {0.5f, Qt::Key_PageUp, 0.5116465092, "0.5116"},
        {0.0001f, Qt::Key_Left, 0.0001, "0.0001"},
        {1.0f, Qt::Key_Right, 1.0, "1.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        m.Asif[1].adaptRate = c.from;
        panels::CtlASIF w;
        w.Load();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(w.sldrAdapt, c.key);
        EXPECT_NEAR(m.Asif[1].adaptRate, c.stored, 1e-7);
        EXPECT_EQ(w.txtAdapt->text(), c.shown);
        w.Unload();
    }
}

// Typed values, buttons and the limits' spacing: what is stored and shown, and the slot's mark.
TEST_F(AsifWindow, EditsStoreAndMarkTheSlot)
{
    m.Asif[1].adaptRate = 0.01f;
    m.Asif[1].autoGain = 0;
    m.BlockOutputGain[7] = 40;
    m.BlockAtten[7] = 1000;
    panels::CtlASIF w;
    w.Load();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const settings::AsifSettings& r = m.Asif[1];
    struct Case {
        const char* box;
        const char* text;
        std::function<double()> stored;
        double value;
        const char* shown;
    };
    const auto rate = [&r] { return static_cast<double>(r.adaptRate); };
    const auto gain = [this] { return static_cast<double>(m.BlockOutputGain[7]); };
    const auto atten = [this] { return static_cast<double>(m.BlockAtten[7]); };
    const auto lower = [&r] { return static_cast<double>(r.lowerHz); };
    const auto upper = [&r] { return static_cast<double>(r.upperHz); };
    const Case cases[] = {
        {"txtAdapt", "5", rate, 1.0, "1.0000"},
        {"txtAdapt", "0.00001", rate, static_cast<double>(0.0001f), "0.0001"},
        {"txtAdapt", "abc", rate, static_cast<double>(0.0001f), "0.0001"},
        {"txtFilterGain", "-30", gain, 1, "-24.1"},
        {"txtFilterGain", "6", gain, 32, "6.0"},
        {"txtRange", "150", atten, 32767, "100"},
        {"txtRange", "25", atten, 8192, "25"},
        {"txtHiAttack", "550", upper, 600, "600"},
        {"txtLoAttack", "580", lower, 500, "500"},
        {"txtHiAttack", "2500", upper, 2500, "2500"},
        {"txtLoAttack", "2450", lower, 2400, "2400"},
        {"txtLoAttack", "x", lower, 2400, "2400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text);
        clearBroadbandMarks();
        auto* box = child<common::NumericBox>(&w, c.box);
        typeInto(box, c.text);
        EXPECT_EQ(c.stored(), c.value);
        EXPECT_EQ(box->text(), c.shown);
        if (std::string(c.text) != "abc" && std::string(c.text) != "x" && c.box != std::string("txtAdapt")) {
            EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
            EXPECT_EQ(config::RefreshCountdown(), 5);
        }
    }
    EXPECT_EQ(w.sldrLoAttack->Position(), 2400);

    clearBroadbandMarks();
    QTest::mouseClick(w.btnZeroOutputGain, Qt::LeftButton);
    EXPECT_EQ(m.BlockOutputGain[7], 16);
    EXPECT_EQ(w.txtFilterGain->text(), "0.0");
    EXPECT_EQ(config::Device().BroadbandChanged[1], -1);

    // Auto Gain greys the gain controls but leaves the zero button and the gain alone.
    clearBroadbandMarks();
    w.chkAutoGain->click();
    EXPECT_EQ(r.autoGain, 1);
    EXPECT_FALSE(w.sldrFilterGain->isEnabled());
    EXPECT_FALSE(w.txtFilterGain->isEnabled());
    EXPECT_EQ(w.sldrFilterGain->PointerColor(), 0xC0C0C0u);
    EXPECT_TRUE(w.btnZeroOutputGain->isEnabled());
    EXPECT_EQ(m.BlockOutputGain[7], 16);
    EXPECT_EQ(config::Device().BroadbandChanged[1], -1);
    w.chkAutoGain->click();
    EXPECT_TRUE(w.sldrFilterGain->isEnabled());
    EXPECT_EQ(w.sldrFilterGain->PointerColor(), 0x800000u);

    // Clear asks for the clear and leaves the record's solution cleared, nothing else; operation
    // and shape store and caption.
    clearBroadbandMarks();
    m.Asif[1].solutionData.fill(0.5f);
    QTest::mouseClick(w.btnClear, Qt::LeftButton);
    EXPECT_EQ(config::Device().BroadbandClear[1], -1);
    EXPECT_EQ(r.solutionData[0], 0.0f);
    EXPECT_EQ(r.solutionData[511], 0.0f);
    EXPECT_EQ(config::Device().BroadbandChanged[1], 0);
    EXPECT_EQ(config::RefreshCountdown(), 5);
    w.optMode[1]->click();
    EXPECT_EQ(r.operation, settings::aoAttackNoise);
    EXPECT_EQ(w.fraLoAttack->title(), "Lower Noise Limit");
    w.optCurve[3]->click();
    EXPECT_EQ(r.outputShape, settings::osCustom);
    EXPECT_TRUE(w.btnEdit->isEnabled());
    const int32_t adapt = r.adaptOn;
    QTest::mouseClick(w.btnAdapt, Qt::LeftButton);
    EXPECT_EQ(r.adaptOn, 1 - adapt);
    w.Unload();
}

// A band above the bandwidth after it went down: the load keeps it 100 Hz wide at the top, and a
// move keeps both in range, 100 Hz apart.
TEST_F(AsifWindow, LimitsAfterABandwidthReduction)
{
    m.Asif[1].lowerHz = 5000;
    m.Asif[1].upperHz = 6000;
    panels::CtlASIF w;
    w.Load();
    EXPECT_EQ(m.Asif[1].lowerHz, 3100);
    EXPECT_EQ(m.Asif[1].upperHz, 3200);
    EXPECT_EQ(w.txtLoAttack->text(), "3100");
    EXPECT_EQ(w.txtHiAttack->text(), "3200");
    typeInto(w.txtHiAttack, "3000");
    EXPECT_EQ(m.Asif[1].lowerHz, 3100);
    EXPECT_EQ(m.Asif[1].upperHz, 3200);
    EXPECT_EQ(w.txtLoAttack->text(), "3100");
    EXPECT_EQ(w.txtHiAttack->text(), "3200");
    EXPECT_EQ(w.sldrLoAttack->Position(), 3100);
    w.Unload();
}

TEST_F(AsifWindow, TraceChecksSelectWhatTheUnitSends)
{
    panels::CtlASIF w;
    w.Load();
    clearBroadbandMarks();
    struct Case {
        bool input, output;
        int16_t select;
        bool inputAfter;
    };
    const Case cases[] = {{true, true, 2, true}, {false, true, 0, false}, {true, false, 1, true}, {false, false, 1, true}};
    for (const Case& c : cases) {
        w.chkTrace[1]->setChecked(c.output);
        w.chkTrace[0]->setChecked(c.input);
        EXPECT_EQ(m.SpecSettings.traceSelect, c.select) << c.input << c.output;
        EXPECT_EQ(w.chkTrace[0]->isChecked(), c.inputAfter);
    }
    EXPECT_EQ(config::RefreshCountdown(), 0);
    w.Unload();
}

// The filter view: axis from the unit's peak and the chosen range, the trace, and the rescale.
TEST_F(AsifWindow, FilterViewFollowsThePeak)
{
    device::Link().Connected = -1;
    device::StatusData& st = device::Status();
    st.AsifTrace = device::AsifFilterTrace{1, 100, -20, {}};
    for (int i = 0; i <= 512; ++i)
        st.AsifTrace->levels[i] = static_cast<uint8_t>(i % 2 == 0 ? 0 : 255);
    panels::CtlASIF w;
    w.Load();
    w.optDisplay_Click(1);
    EXPECT_EQ(master::State().DisplayMode, 4);
    EXPECT_EQ(m.SpecSettings.run, 0);
    EXPECT_EQ(st.AsifTraceRange, 100);
    EXPECT_EQ(labels(w), (std::vector<std::string>{"-5", "-15", "-25", "-35", "-45", "-55", "-65", "-75", "-85", "-95", "-105"}));
    EXPECT_EQ(w.pbxSpec->ScaleHeight(), 1000);
    EXPECT_FALSE(w.cmbRange->isHidden());
    EXPECT_TRUE(w.chkTrace[0]->isHidden());
    w.DisplaySpectrum();
    ASSERT_EQ(w.pbxSpec->traces().size(), 1u);
    EXPECT_EQ(w.pbxSpec->traces()[0].y[0], 150);
    EXPECT_EQ(w.pbxSpec->traces()[0].y[1], 1000);
    EXPECT_EQ(w.pbxSpec->traces()[0].colour, 0x80FF80u);

    // Range 50: the unit is asked for 50 dB; the top, -20 + 5 + 2.5 = -12.5, and every label 5 dB
    // below it show their half dB.
    w.cmbRange->setCurrentIndex(0);
    emit w.cmbRange->activated(0);
    EXPECT_EQ(st.AsifTraceRange, 50);
    EXPECT_EQ(w.axisTop, -12.5f);
    EXPECT_EQ(labels(w), (std::vector<std::string>{"-12.5", "-17.5", "-22.5", "-27.5", "-32.5", "-37.5", "-42.5",
                                                   "-47.5", "-52.5", "-57.5", "-62.5"}));
    w.cmbRange->setCurrentIndex(1);
    emit w.cmbRange->activated(1);

    // Peak at -41: out of the band (-40..-5) six ticks in a row moves the axis.
    st.AsifTrace->peak = -41;
    for (int tick = 1; tick <= 5; ++tick) {
        w.AdjustAsifDataGraph();
        EXPECT_EQ(w.axisTop, -5) << tick;
    }
    w.AdjustAsifDataGraph();
    // The new top: -41 + 10 % and 5 % of the range = -26, to the nearest 5 % of the range: -25.
    EXPECT_EQ(w.axisTop, -25.0f);

    // Back to the audio view: 70 dB from 0.
    w.optDisplay_Click(0);
    EXPECT_EQ(master::State().DisplayMode, 3);
    EXPECT_EQ(labels(w).back(), "-70");
    EXPECT_EQ(w.pbxSpec->ScaleHeight(), 700);
    w.Unload();
}

// The filter view draws only a trace the poll read for its own slot: none, one of the other slot,
// or one dropped because the slot's filter may have changed shows an empty plot, moves no axis and
// counts nothing towards a rescale.
TEST_F(AsifWindow, FilterViewDrawsOnlyItsSlotsPresentTrace)
{
    device::Link().Connected = -1;
    device::StatusData& st = device::Status();
    st.AsifTrace = device::AsifFilterTrace{2, 100, -20, {}};
    st.AsifTrace->levels.fill(0);
    panels::CtlASIF w;
    w.Load();
    w.optDisplay_Click(1);
    // No trace of slot 1: the axis of a first start, 15 dB down to -85.
    EXPECT_EQ(labels(w).front(), "15");
    EXPECT_EQ(labels(w).back(), "-85");
    w.DisplaySpectrum();
    EXPECT_TRUE(w.pbxSpec->traces().empty());

    st.AsifTrace->slot = 1;
    w.optDisplay_Click(1);
    EXPECT_EQ(labels(w).front(), "-5");
    w.DisplaySpectrum();
    ASSERT_EQ(w.pbxSpec->traces().size(), 1u);
    EXPECT_EQ(w.pbxSpec->traces()[0].y[0], 150);  // the peak, 15 dB under the top of 100 dB

    // Five ticks with a peak that would move the axis at the sixth, then the trace is dropped.
    st.AsifTrace->peak = -41;
    for (int tick = 1; tick <= 5; ++tick)
        w.AdjustAsifDataGraph();
    device::DropAsifTrace(1);
    EXPECT_FALSE(st.AsifTrace.has_value());
    w.AdjustAsifDataGraph();
    w.DisplaySpectrum();
    EXPECT_EQ(w.axisTop, -5.0f);
    EXPECT_TRUE(w.pbxSpec->traces().empty());
    w.Unload();
}

// A wheel turn over the Range list without the focus changes neither the range asked of the unit
// nor the axis; with the focus it chooses.
TEST_F(AsifWindow, RangeTakesTheWheelOnlyWithTheFocus)
{
    device::StatusData& st = device::Status();
    st.AsifTrace = device::AsifFilterTrace{1, 100, -20, {}};
    panels::CtlASIF w;
    w.Load();
    w.optDisplay_Click(1);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(w.cmbRange->isVisible());
    w.optDisplay[1]->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(w.cmbRange->currentText(), "100");
    const float top = w.axisTop;
    const std::vector<std::string> axis = labels(w);
    for (int notches : {-1, 1}) {
        ASSERT_TRUE(testsupport::TurnWheelOver(*w.cmbRange, notches));
        EXPECT_EQ(w.cmbRange->currentText(), "100") << notches;
        EXPECT_EQ(st.AsifTraceRange, 100) << notches;
        EXPECT_EQ(w.axisTop, top) << notches;
        EXPECT_EQ(labels(w), axis) << notches;
        EXPECT_FALSE(w.cmbRange->hasFocus());
    }
    w.cmbRange->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w.cmbRange->hasFocus());
    ASSERT_TRUE(testsupport::TurnWheelOver(*w.cmbRange, 1));
    EXPECT_EQ(w.cmbRange->currentText(), "50");
    EXPECT_EQ(st.AsifTraceRange, 50);
    w.Unload();
}

// Markers under the mouse: the readout, a drag of the lower marker, and the 3-unit reach.
// Markers, drag and readout use the traces' scale, line m at rate x (m + 1) / 1024 Hz.
TEST_F(AsifWindow, DragAndReadout)
{
    m.Asif[1].lowerHz = 1000;  // x 142.22 - 1 = 141
    m.Asif[1].upperHz = 2000;  // x 284.44 - 1 = 283
    panels::CtlASIF w;
    w.Load();
    ASSERT_EQ(w.pbxSpec->markers(), (std::vector<int16_t>{141, 283}));
    emit w.pbxSpec->mouseMove(0, 0, 230, 350);
    EXPECT_EQ(w.lblMarkerFreq->text(), "1624 Hz");  // 7.03125 x 231
    EXPECT_EQ(w.lblMarkerValue->text(), "-35.0 dB");

    emit w.pbxSpec->mouseDown(1, 0, 144, 10);  // 3 units away: out of reach
    EXPECT_FALSE(w.draggingLower);
    emit w.pbxSpec->mouseDown(1, 0, 143, 10);
    EXPECT_TRUE(w.draggingLower);
    emit w.pbxSpec->mouseMove(1, 0, 100, 600);
    EXPECT_EQ(m.Asif[1].lowerHz, 710);  // 7.03125 x 101 = 710.16
    EXPECT_EQ(w.pbxSpec->markers().front(), 100);
    EXPECT_EQ(w.lblMarkerFreq->text(), "1624 Hz");
    // Past the upper marker it stops 100 Hz below the upper limit.
    emit w.pbxSpec->mouseMove(1, 0, 400, 600);
    EXPECT_EQ(m.Asif[1].lowerHz, 1900);
    EXPECT_EQ(m.Asif[1].upperHz, 2000);
    emit w.pbxSpec->mouseUp(1, 0, 400, 600);
    EXPECT_FALSE(w.draggingLower);
    w.Unload();
}

// A lower limit typed without Enter, then a press on the plot, which takes no focus: the typed
// limit is stored first, and the press holds the marker drawn under it, also the lower one that
// the typed value has just moved away. Lines are 7.03125 Hz: 1000 Hz is marker 141, 2000 Hz 283;
// a drag of the upper marker to 350 is 7.03125 x 351 = 2468 Hz, also from a press two lines off
// it. The moved marker follows the pointer's travel from where 1500 Hz stands (x 212.33): a drag
// of 21 lines to the left sets 7.03125 x (213.33 - 21) = 1352 Hz, a drag of one pixel (460 / 453
// = 1.0155 lines) 1500 + 7.14 = 1507 Hz.
TEST_F(AsifWindow, APressOnThePlotKeepsATypedLimit)
{
    struct Case {
        const char* name;
        float press, dragTo;
        int pixels;  // added to the drag's pixel
        int32_t lowerAfter, upperAfter;
        int tolerance;
    };
    const Case cases[] = {
        // The pointer lands on a whole pixel: within a line of where it was aimed.
        {"upper marker", 283, 350, 0, 1500, 2468, 8},
        {"upper marker off its line", 285, 350, 0, 1500, 2468, 8},
        {"lower marker where it was drawn", 141, 120, 0, 1352, 2000, 8},
        {"lower marker, one pixel", 141, 141, 1, 1507, 2000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.Asif[1].lowerHz = 1000;
        m.Asif[1].upperHz = 2000;
        panels::CtlASIF w;
        w.Load();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_EQ(w.pbxSpec->markers(), (std::vector<int16_t>{141, 283}));
        ASSERT_EQ(w.pbxSpec->width(), 453);
        QTest::mouseClick(w.txtLoAttack, Qt::LeftButton);
        w.txtLoAttack->selectAll();
        QTest::keyClicks(w.txtLoAttack, "1500");
        const auto at = [&](float x) { return w.pbxSpec->toPixel(QPointF(x, 350)).toPoint(); };
        QTest::mousePress(w.pbxSpec, Qt::LeftButton, {}, at(c.press));
        EXPECT_EQ(m.Asif[1].lowerHz, 1500) << "the typed limit is stored first";
        const QPoint to = at(c.dragTo) + QPoint(c.pixels, 0);
        QTest::mouseMove(w.pbxSpec, to);
        QTest::mouseRelease(w.pbxSpec, Qt::LeftButton, {}, to);
        EXPECT_NEAR(m.Asif[1].lowerHz, c.lowerAfter, c.tolerance);
        EXPECT_NEAR(m.Asif[1].upperHz, c.upperAfter, c.tolerance);
        w.Unload();
    }
}

// At every rate a marker stands where the trace shows its frequency, the readout reads the
// trace's frequency and a drag stores the frequency under the mouse (3.2 kHz: rate 7200; 11 kHz:
// 24000; 16 kHz: 36000).
TEST_F(AsifWindow, MarkersOnTheTracesScale)
{
    struct Case {
        int16_t bandwidthIndex;
        int32_t lowerHz, upperHz;
        std::vector<int16_t> markers;
        float readoutX;
        const char* readout;
        bool dragUpper;
        float dragTo;
        int32_t lowerAfter, upperAfter;
        int16_t markerAfter;
    };
    const Case cases[] = {
        // 1000 x 1024 / 7200 - 1 = 141.2; 3000: 425.7; readout 7.03125 x 201 = 1413.3;
        // a drag of the upper marker to 440: 7.03125 x 441 = 3100.8, marker 440.
        {0, 1000, 3000, {141, 426}, 200, "1413 Hz", true, 440, 1000, 3101, 440},
        // 4000 x 1024 / 24000 - 1 = 169.7; 9000: 383; a drag of the lower marker onto line 300:
        // 23.4375 x 301 = 7054.7.
        {4, 4000, 9000, {170, 383}, 300, "7055 Hz", false, 300, 7055, 9000, 300},
        // 7000 x 1024 / 36000 - 1 = 198.1; 12000: 340.3; readout 35.15625 x 230.5 = 8103.5;
        // a drag of the lower marker to 20: 35.15625 x 21 = 738.3.
        {5, 7000, 12000, {198, 340}, 229.5f, "8104 Hz", false, 20, 738, 12000, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bandwidthIndex);
        resetModel(c.bandwidthIndex);
        m.BbType[1] = settings::bbAsif;
        m.Asif[1].lowerHz = c.lowerHz;
        m.Asif[1].upperHz = c.upperHz;
        panels::CtlASIF w;
        w.Load();
        EXPECT_EQ(w.pbxSpec->markers(), c.markers);
        emit w.pbxSpec->mouseMove(0, 0, c.readoutX, 350);
        EXPECT_EQ(w.lblMarkerFreq->text(), c.readout);
        const float from = c.dragUpper ? c.markers[1] : c.markers[0];
        emit w.pbxSpec->mouseDown(1, 0, from, 10);
        EXPECT_EQ(w.draggingUpper, c.dragUpper);
        EXPECT_EQ(w.draggingLower, !c.dragUpper);
        emit w.pbxSpec->mouseMove(1, 0, c.dragTo, 10);
        emit w.pbxSpec->mouseUp(1, 0, c.dragTo, 10);
        EXPECT_EQ(m.Asif[1].lowerHz, c.lowerAfter);
        EXPECT_EQ(m.Asif[1].upperHz, c.upperAfter);
        EXPECT_EQ(w.pbxSpec->markers()[c.dragUpper ? 1 : 0], c.markerAfter);
        EXPECT_EQ(w.txtLoAttack->text().toInt(), c.lowerAfter);
        EXPECT_EQ(w.txtHiAttack->text().toInt(), c.upperAfter);
        w.Unload();
    }
}

TEST_F(AsifWindow, OutputMeterFromTheBlockLevelWords)
{
    struct Case {
        int16_t channels;
        int32_t word7, word8;
        int16_t bar;
        int32_t stored7;
    };
    // 20675 is 0 dB: step round(0 - 3.9 + 40) = 36, (36 - 1) x 100 / 42 = 83.3 -> 83. 32767 is
    // +4.0 dB, above the overload step: 100. 5000 is -12.33 dB: step round(-16.23 + 40) = 24,
    // 23 x 100 / 42 = 54.8 -> 55. A level word of 1 is -86.3 dB, below the scale: the empty bar.
    const Case cases[] = {
        {settings::cmMono, 20675, 0, 83, 20675},
        {settings::cmMono, 5000, 0, 55, 5000},
        {settings::cmMono, 0, 0, 0, 1},
        {settings::cmMono, 0x8000, 0, 0, 0x8000},
        {settings::cmStereoLinked, 100, 20675, 83, 100},
        {settings::cmStereoLinked, 20675 | 0x8000, 0x7FFF, 100, 20675 | 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word7);
        m.ChannelConfig = c.channels;
        device::Status().BlockLevelWord[7] = c.word7;
        device::Status().BlockLevelWord[8] = c.word8;
        panels::CtlASIF w;
        w.tmrBargraph_Timer();
        EXPECT_EQ(w.lbOutput->Value(), c.bar);
        EXPECT_EQ(device::Status().BlockLevelWord[7], c.stored7);
    }
}

TEST_F(AsifWindow, Screenshots)
{
    resetModel(1);
    master::State().CurrentBroadband = 1;
    m.Asif[1].lowerHz = 400;
    m.Asif[1].upperHz = 3600;
    device::StatusData& st = device::Status();
    st.AsifTrace = device::AsifFilterTrace{1, 100, -12, {}};
    for (int i = 0; i <= 512; ++i) {
        st.SpecTrace1Data[i] = static_cast<uint8_t>(150 - (i % 40) - i / 10);
        st.SpecTrace2Data[i] = static_cast<uint8_t>(130 - (i % 25) - i / 12);
        st.AsifTrace->levels[i] = static_cast<uint8_t>(i < 40 || i > 300 ? 200 : 20 + (i * 7) % 60);
    }
    QPointer<panels::CtlASIF> w = new panels::CtlASIF;
    w->Load();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->Activated();
    w->chkTrace[1]->setChecked(true);
    // The poll has read both spectra of the stage.
    device::Link().Connected = -1;
    ++master::State().SpectrumReads[0];
    ++master::State().SpectrumReads[1];
    for (int view : {0, 1}) {
        w->optDisplay_Click(view);
        w->tmrAsifDisp_Timer();
        testsupport::saveReadableScreenshot(*w, view == 0 ? "panel_CtlASIF" : "panel_CtlASIF_filter");
    }
    w->Unload();
    device::Link().Connected = 0;
    ASSERT_TRUE(testsupport::waitUntil([&] { return w.isNull(); }));
}

// The audio view draws only spectra of the stage that the poll has read since the window took the
// analyser over, with the unit answering since, each trace on its own reading; the plot says why
// a chosen one is missing.
TEST_F(AsifWindow, AudioViewDrawsOnlySpectraReadOfTheStage)
{
    device::StatusData& st = device::Status();
    st.SpecTrace1Data.fill(120);
    st.SpecTrace2Data.fill(100);
    device::Link().Connected = -1;
    panels::CtlASIF w;
    w.Load();
    w.Activated();
    w.chkTrace[1]->setChecked(true);
    const std::string waiting = "Waiting for the unit's spectrum";
    struct Step {
        const char* what;
        int16_t connected;
        bool noReply;
        int reads;  // the poll reads this trace first (0: none)
        std::vector<uint32_t> colours;
        std::string note;
    };
    const Step steps[] = {
        {"nothing read yet", -1, false, 0, {}, waiting},
        {"the input read", -1, false, 1, {0xFFFF}, waiting},
        {"the output read too", -1, false, 2, {0xFFFF, 0xFF8080}, ""},
        {"silent", -1, true, 0, {}, "No reply from the unit"},
        {"answering again, the output read", -1, false, 2, {0xFF8080}, waiting},
        {"link closed", 0, false, 0, {}, "Not connected: no spectrum read from the unit"},
    };
    for (const Step& c : steps) {
        SCOPED_TRACE(c.what);
        device::Link().Connected = c.connected;
        device::Link().NoReply = c.noReply;
        if (c.reads != 0)
            ++master::State().SpectrumReads[c.reads - 1];
        w.DisplaySpectrum();
        std::vector<uint32_t> colours;
        for (const panels::SpectrumPlot::Trace& t : w.pbxSpec->traces())
            colours.push_back(t.colour);
        EXPECT_EQ(colours, c.colours);
        EXPECT_EQ(w.pbxSpec->shownNote().toStdString(), c.note);
    }
    // 192 - 120 = 72 steps of 185 over 700 units: y = 272.43 on every line of the input.
    device::Link().Connected = -1;
    ++master::State().SpectrumReads[0];
    ++master::State().SpectrumReads[1];
    w.DisplaySpectrum();
    ASSERT_EQ(w.pbxSpec->traces().size(), 2u);
    EXPECT_NEAR(w.pbxSpec->traces()[0].y[230], 272.432f, 1e-3);
    w.Unload();
}

// The filter view says why it draws no trace as the audio view does: offline (a start without the
// unit, or after Disconnect) and while the poll has read no trace of the slot yet. A silent unit's
// last trace stays under the plot's own note.
TEST_F(AsifWindow, FilterViewSaysWhyItShowsNoTrace)
{
    device::StatusData& st = device::Status();
    panels::CtlASIF w;
    w.Load();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.optDisplay[1], Qt::LeftButton);
    ASSERT_TRUE(w.optDisplay[1]->isChecked());
    ASSERT_EQ(master::State().DisplayMode, 4);
    const std::string offline = "Not connected: no spectrum read from the unit";
    const std::string waiting = "Waiting for the unit's spectrum";
    struct Step {
        const char* what;
        int16_t connected;
        bool noReply;
        int16_t traceSlot;  // the slot of the trace the poll read last (0: none)
        bool drawn;
        std::string note;
    };
    const Step steps[] = {
        {"a start without the unit", 0, false, 0, false, offline},
        {"connected, nothing read yet", -1, false, 0, false, waiting},
        {"the other slot's trace read", -1, false, 2, false, waiting},
        {"the slot's trace read", -1, false, 1, true, ""},
        {"silent", -1, true, 1, true, "No reply from the unit"},
        {"disconnected", 0, false, 0, false, offline},
    };
    for (const Step& c : steps) {
        SCOPED_TRACE(c.what);
        device::Link().Connected = c.connected;
        device::Link().NoReply = c.noReply;
        st.AsifTrace.reset();
        if (c.traceSlot != 0) {
            st.AsifTrace = device::AsifFilterTrace{c.traceSlot, 100, -20, {}};
            st.AsifTrace->levels.fill(0);
        }
        w.DisplaySpectrum();
        EXPECT_EQ(w.pbxSpec->traces().size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(w.pbxSpec->shownNote().toStdString(), c.note);
    }
    // Back in the audio view offline, the same words.
    QTest::mouseClick(w.optDisplay[0], Qt::LeftButton);
    w.DisplaySpectrum();
    EXPECT_EQ(w.pbxSpec->shownNote().toStdString(), offline);
    w.Unload();
}

} // namespace
