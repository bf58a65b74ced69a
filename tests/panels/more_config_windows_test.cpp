// The bandpass, bandstop, comb, inverse comb, multiple notch, multiple slot and parametric
// windows in the running program: opened from the stage's Config button over the main window
// connected to the simulated unit, edited with the mouse, the keys and typed text, and what the
// next ticks send; Build and Destroy send the designed taps at once.
#include "config_windows_fixture.h"
#include "panel_fixture.h"

#include "common/message_box.h"
#include "common/widgets/level_bar.h"
#include "config/level_conversions.h"
#include "config/onboard_design.h"
#include "config/link_senders.h"
#include "device/synthesis_block.h"
#include "panels/fixed/multiband_panels.h"
#include "panels/fixed/parametric_panels.h"
#include "settings/indiv_settings.h"
#include "settings/setup_file.h"
#include "support/event_wait.h"
#include "support/slider_probe.h"
#include "support/test_support.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QComboBox>
#include <QLabel>

namespace {

using master::StageKind;
using paneltest::Act;
using paneltest::ConfigWindowsTest;

// One edit: a slider moved or a box typed into, the model value it concerns afterwards and what
// a box then shows.
struct Edit {
    const char* control;
    Act act;
    const char* text;
    const char* element;
    double value;
    const char* box;
    const char* shown;
};

struct EditedWindow {
    StageKind kind;
    int16_t type;
    int block;
    int code;
    const char* caption;
    std::function<double(const std::string& element)> element;
    std::vector<Edit> edits;
};

void perform(panels::ConfigWindow& w, const Edit& e)
{
    paneltest::perform(w, w.findChild<common::NumericBox*>(e.control), w.findChild<common::Slider*>(e.control), e.act, e.text);
}

struct MoreConfigWindows : ConfigWindowsTest {
    master::MasterControl* w = nullptr;
    void SetUp() override
    {
        ConfigWindowsTest::SetUp();
        w = &startWithWindows(true);
        w->cmbBandwidth->setCurrentIndex(0);  // 3.2 kHz, sample rate 7200
    }

    void choose(StageKind kind, int16_t type)
    {
        if (kind == StageKind::Equalizer)
            w->cmbEq[1]->setCurrentIndex(type);
        else
            w->cmbFilter[1]->setCurrentIndex(type);
        settle();
    }

    common::GraphicButton* configButton(StageKind kind) const
    {
        return kind == StageKind::Equalizer ? w->btnEqConfig[1] : w->btnFilterConfig[1];
    }

    // Known values in stage 1 and equaliser 1, from which the edits start.
    static void seed()
    {
        settings::ConfigModel& m = settings::Model();
        m.BpfLowerCutoff[1] = m.BsfLowerCutoff[1] = 500;
        m.BpfUpperCutoff[1] = m.BsfUpperCutoff[1] = 1000;
        m.BpfLength[1] = m.BsfLength[1] = 20;
        m.BpfAtten[1] = m.BsfAtten[1] = 20;
        m.CombDelay[1] = 100;
        m.CombLimit[1] = 1000;
        m.CombDepth[1] = 20;
        for (int k = 0; k < 3; ++k) {
            m.TriParCenter(1, k) = m.BlockParCenter(9, k) = 1000.0f / 7200;
            m.TriParQ(1, k) = m.BlockParQ(9, k) = 1;
            m.TriParBoost(1, k) = m.BlockParBoost(9, k) = 0;
        }
        m.TriParInputAtten[1] = m.BlockParInputAtten[9] = 192;
    }

    static void typeAndEnter(common::NumericBox* box, const QString& text) { paneltest::PanelFixture::typeAndEnter(box, text); }

    static bool marked(StageKind kind)
    {
        if (kind == StageKind::Equalizer)
            return config::Device().EqChanged[1] == -1 && config::RefreshCountdown() == 5;
        for (int s = 1; s <= 6; ++s)
            if (config::Device().StageChanged[s] != -1)
                return false;
        return config::RefreshCountdown() == 5;
    }
};

// Every edit that changes a value reaches the unit on the next tick as the block's parameter
// block and synthesis command; an edit that changes nothing sends nothing.
TEST_F(MoreConfigWindows, EditsReachTheUnit)
{
    settings::ConfigModel& m = settings::Model();
    auto bpf = [&m](const std::string& e) -> double {
        return e == "lo" ? m.BpfLowerCutoff[1] : e == "hi" ? m.BpfUpperCutoff[1] : e == "n" ? m.BpfLength[1] : m.BpfAtten[1];
    };
    auto bsf = [&m](const std::string& e) -> double {
        return e == "lo" ? m.BsfLowerCutoff[1] : e == "hi" ? m.BsfUpperCutoff[1] : e == "n" ? m.BsfLength[1] : m.BsfAtten[1];
    };
    auto comb = [&m](const std::string& e) -> double {
        return e == "d" ? m.CombDelay[1] : e == "limit" ? m.CombLimit[1] : e == "depth" ? m.CombDepth[1] : m.CombHarmonics[1];
    };
    auto triPar = [&m](const std::string& e) -> double {
        return e == "c0" ? std::nearbyint(7200 * m.TriParCenter(1, 0))
               : e == "q0" ? std::nearbyint(100 * m.TriParQ(1, 0))
               : e == "b1" ? m.TriParBoost(1, 1)
                           : m.TriParInputAtten[1];
    };
    auto dualPar = [&m](const std::string& e) -> double {
        return e == "c0" ? std::nearbyint(7200 * m.BlockParCenter(9, 0))
               : e == "q0" ? std::nearbyint(100 * m.BlockParQ(9, 0))
               : e == "b1" ? m.BlockParBoost(9, 1)
                           : m.BlockParInputAtten[9];
    };
    const std::vector<Edit> edgeEdits = {
        {"txtHiCutoff", Act::Type, "2000", "hi", 2000, "txtHiCutoff", "2000"},
        {"txtLoCutoff", Act::Type, "1000", "lo", 1000, "txtLoCutoff", "1000"},
        {"txtLoCutoff", Act::Type, "1995", "lo", 1990, "txtLoCutoff", "1990"},
        {"txtHiCutoff", Act::Type, "5", "hi", 2000, "txtHiCutoff", "2000"},
        {"txtLoCutoff", Act::TypeThenLeave, "1000", "lo", 1000, "txtLoCutoff", "1000"},
        {"sldrLoCutoff", Act::KeyRight, "", "lo", 1001, "txtLoCutoff", "1001"},
        {"txtLoCutoff", Act::Type, "abc", "lo", 1001, "txtLoCutoff", "1001"},
        {"txtLoCutoff", Act::Type, "nan", "lo", 1001, "txtLoCutoff", "1001"},
        {"txtLoCutoff", Act::Type, "1000", "lo", 1000, "txtLoCutoff", "1000"},
        {"sldrTransSlope", Act::KeyLeft, "", "n", 19, nullptr, nullptr},
        {"sldrTransSlope", Act::KeyRight, "", "n", 20, nullptr, nullptr},
        {"txtAtten", Act::Type, "12.5", "atten", 12, "txtAtten", "12"},
        {"txtAtten", Act::Type, "99", "atten", 60, "txtAtten", "60"},
        {"sldrAtten", Act::MouseLeft, "", "atten", 10, "txtAtten", "10"},
        {"sldrLoCutoff", Act::MouseLeft, "", "lo", 0, "txtLoCutoff", "Out"},
    };
    const std::vector<Edit> upperEdits = {
        {"sldrHiCutoff", Act::KeyLeft, "", "hi", 1999, "txtHiCutoff", "1999"},
        {"txtHiCutoff", Act::Type, "12.5", "hi", 12, "txtHiCutoff", "12"},
        {"txtHiCutoff", Act::Type, "nan", "hi", 12, "txtHiCutoff", "12"},
    };
    std::vector<Edit> bpfEdits = edgeEdits;
    bpfEdits.insert(bpfEdits.end(), {{"txtHiTransSlope", Act::Type, "134.1", "n", 20, "txtHiTransSlope", "134.1"},
                                     {"txtLoTransSlope", Act::Type, "30", "n", 20, "txtLoTransSlope", "0.5"}});
    bpfEdits.insert(bpfEdits.end(), upperEdits.begin(), upperEdits.end());
    std::vector<Edit> bsfEdits = edgeEdits;
    bsfEdits.insert(bsfEdits.end(), {{"txtHiTransSlope", Act::Type, "67.3", "n", 20, "txtHiTransSlope", "67.3"},
                                     {"txtHiTransSlope", Act::Type, "5000", "n", 463, "txtLoTransSlope", "0.5"}});
    bsfEdits.insert(bsfEdits.end(), upperEdits.begin(), upperEdits.end());
    const std::vector<Edit> combEdits = {
        {"txtLimit", Act::Type, "900", "limit", 900, "txtLimit", "900"},
        {"txtFreq", Act::Type, "790", "d", 9, "txtFreq", "800.000"},
        {"sldrFreq", Act::KeyRight, "", "d", 8, "txtFreq", "900.000"},
        {"txtLimit", Act::Type, "1012", "limit", 1000, "txtLimit", "1000"},
        {"sldrFreq", Act::MouseRight, "", "d", 8, "txtFreq", "900.000"},
        {"sldrLimit", Act::KeyLeft, "", "limit", 975, "txtLimit", "975"},
        {"txtLimit", Act::Type, "10", "limit", 900, "txtLimit", "900"},
        {"txtFreq", Act::Type, "-5", "d", 8, "txtFreq", "900.000"},
        {"txtDepth", Act::Type, "75", "depth", 60, "txtDepth", "60"},
        {"txtDepth", Act::TypeThenLeave, "5", "depth", 10, "txtDepth", "10"},
        {"sldrDepth", Act::KeyRight, "", "depth", 11, "txtDepth", "11"},
        {"txtFreq", Act::Type, "nan", "d", 8, "txtFreq", "900.000"},
    };
    const std::vector<Edit> inverseCombEdits = {
        {"txtLimit", Act::Type, "50", "limit", 100, "txtLimit", "100"},
        {"txtFreq", Act::Type, "1000", "d", 7, "txtFreq", "1028.571"},
        {"sldrLimit", Act::MouseRight, "", "limit", 3200, "txtLimit", "3200"},
        {"txtFreq", Act::Type, "letters", "d", 7, "txtFreq", "1028.571"},
        {"txtDepth", Act::Type, "12.5", "depth", 12, "txtDepth", "12"},
        {"sldrDepth", Act::MouseRight, "", "depth", 60, "txtDepth", "60"},
        {"sldrFreq", Act::KeyLeft, "", "d", 8, "txtFreq", "900.000"},
    };
    const std::vector<Edit> parametricEdits = {
        {"CenterText(0)", Act::Type, "1000", "c0", 1000, "CenterText(0)", "1000"},
        {"RatioText(0)", Act::Type, "5000", "q0", 42, "RatioText(0)", "2380.95"},
        {"sldrRatio(0)", Act::KeyLeft, "", "q0", 43, "RatioText(0)", "2325.58"},
        {"RatioText(0)", Act::Type, "0", "q0", 600, "RatioText(0)", "166.67"},
        {"BoostText(1)", Act::Type, "+3.5", "b1", 4, "BoostText(1)", "+4.0"},
        {"BoostText(1)", Act::TypeThenLeave, "2.5", "b1", 2, "BoostText(1)", "+2.0"},
        {"BoostText(1)", Act::Type, "-70", "b1", -60, "BoostText(1)", "-60.0"},
        {"txtAtten", Act::Type, "-10", "atten", 172, "txtAtten", "-10.0"},
        {"txtAtten", Act::Type, "20000", "atten", 192, "txtAtten", "0"},
        {"txtAtten", Act::Type, "abc", "atten", 192, "txtAtten", "0"},
        {"sldrCenter(0)", Act::MouseRight, "", "c0", 3240, "CenterText(0)", "3240"},
        {"sldrBoost(1)", Act::MouseRight, "", "b1", 16, "BoostText(1)", "+16.0"},
        {"BoostText(1)", Act::Type, "nan", "b1", 16, "BoostText(1)", "+16.0"},
        {"sldrAtten", Act::KeyLeft, "", "atten", 191, "txtAtten", "-0.5"},
        {"CenterText(0)", Act::Type, "12.5", "c0", 20, "CenterText(0)", "20"},
    };
    const EditedWindow cases[] = {
        {StageKind::General, settings::ftBandpass, 1, config::odBandpass, "Bandpass", bpf, bpfEdits},
        {StageKind::General, settings::ftBandstop, 1, config::odBandstop, "Bandstop", bsf, bsfEdits},
        {StageKind::General, settings::ftComb, 1, config::odComb, "Comb", comb, combEdits},
        {StageKind::General, settings::ftInverseComb, 1, config::odInverseComb, "Inverse Comb", comb, inverseCombEdits},
        {StageKind::General, settings::ftTriParametric, 1, config::odParametric, "Tri-Parametric", triPar, parametricEdits},
        {StageKind::Equalizer, settings::eqDualParametric, 9, config::odParametric, "Dual Parametric", dualPar,
         parametricEdits},
    };
    const std::vector<std::string> none;
    for (const EditedWindow& c : cases) {
        SCOPED_TRACE(c.caption);
        choose(c.kind, c.type);
        // The seeded values go out before the window opens.
        seed();
        config::RefreshCountdown() = 5;
        settle();
        // An equaliser's block goes out with its stage and again with the design values of every block.
        std::vector<std::string> synth;
        for (int n = c.kind == StageKind::Equalizer ? 2 : 1; n > 0; --n)
            synth.insert(synth.end(), {"P0", "P1", "192:" + std::to_string(device::SynthesizeCommandValue(c.block, c.code))});
        whileOpen(configButton(c.kind), [&](panels::ConfigWindow& cw) {
            EXPECT_EQ(cw.windowTitle().toStdString(), c.caption + master::CaptionSuffix(c.kind, 1, m.ChannelConfig));
            settle();
            for (const Edit& e : c.edits) {
                SCOPED_TRACE(std::string(e.control) + " " + std::to_string(int(e.act)) + " \"" + e.text + "\"");
                const double before = c.element(e.element);
                config::Device().StageChanged.fill(0);
                config::Device().EqChanged.fill(0);
                perform(cw, e);
                EXPECT_EQ(c.element(e.element), e.value);
                if (e.box) {
                    EXPECT_EQ(cw.findChild<common::NumericBox*>(e.box)->text().toStdString(), e.shown);
                }
                if (e.value == before) {
                    if (config::RefreshCountdown() == 5) {
                        EXPECT_EQ(settle(), none);
                    }
                    continue;
                }
                EXPECT_TRUE(marked(c.kind));
                tick();
                EXPECT_EQ(received(), synth);
                EXPECT_EQ(unit->synthesis(c.block).bytes,
                          config::BuildSynthesisBlock(settings::Model(), config::Device(), config::Limits(), c.block));
            }
        });
        settle();
    }
}

// What a stage passes at one bin of the 1024-point transform, from the taps the unit received
// (words of 2^23 - 1 to one): 1 less the magnitude of the taps' transform there.
double passed(const std::vector<int32_t>& taps, int bin)
{
    const double pi = std::acos(-1.0);
    double re = 0;
    double im = 0;
    for (int k = 0; k < 1024; ++k) {
        const double c = taps[k] / 8388607.0;
        re += c * std::cos(2 * pi * bin * k / 1024);
        im -= c * std::sin(2 * pi * bin * k / 1024);
    }
    return 1 - std::hypot(re, im);
}

// Word i (1..4) of a design block as the unit received it: 16 bits, low byte first.
int16_t designWord(const unitsim::SynthesisBlock& b, int i)
{
    return static_cast<int16_t>(b.bytes[2 * (i - 1)] | b.bytes[2 * (i - 1) + 1] << 8);
}

// The comb's design block on the wire after the window loads: word 1 the delay (halved for odd or
// even harmonics), word 2 the notch limit the window shows, a multiple of 25 Hz.
TEST_F(MoreConfigWindows, CombDesignWordsOnTheWire)
{
    settings::ConfigModel& m = settings::Model();
    choose(StageKind::General, settings::ftComb);
    struct Case {
        int16_t harmonics;
        int16_t delay, limit;  // stored before the window loads
        int16_t word1, word2;
        const char* limitText;
    };
    const Case cases[] = {
        {settings::hsAll, 101, 2510, 101, 2500, "2500"},
        {settings::hsOdd, 101, 1000, 50, 1000, "1000"},
        {settings::hsEven, 100, 110, 50, 100, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        m.CombHarmonics[1] = c.harmonics;
        m.CombDelay[1] = c.delay;
        m.CombLimit[1] = c.limit;
        whileOpen(w->btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
            EXPECT_EQ(m.CombLimit[1], c.word2);
            EXPECT_EQ(cw.findChild<common::NumericBox*>("txtLimit")->text().toStdString(), c.limitText);
            settle();
            const unitsim::SynthesisBlock sent = unit->synthesis(1);
            EXPECT_EQ(designWord(sent, 1), c.word1);
            EXPECT_EQ(designWord(sent, 2), c.word2);
        });
        settle();
    }
}

// One bandpass edit on the wire: the block holds the lower and upper edge, the length N and the
// stopband as a fraction of full scale (20 dB: 32768 / 10 = 3276.8, so 3277).
TEST_F(MoreConfigWindows, BandpassDesignWordsOnTheWire)
{
    settings::ConfigModel& m = settings::Model();
    choose(StageKind::General, settings::ftBandpass);
    m.BpfLowerCutoff[1] = 1000;
    m.BpfUpperCutoff[1] = 2000;
    m.BpfLength[1] = 20;
    m.BpfAtten[1] = 10;
    whileOpen(w->btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
        settle();
        typeAndEnter(cw.findChild<common::NumericBox*>("txtAtten"), "20");
        settle();
        const unitsim::SynthesisBlock sent = unit->synthesis(1);
        EXPECT_EQ(designWord(sent, 1), 1000);
        EXPECT_EQ(designWord(sent, 2), 2000);
        EXPECT_EQ(designWord(sent, 3), 20);
        EXPECT_EQ(designWord(sent, 4), 3277);
    });
    settle();
}

// A band 401 bins wide, the widest the window makes, survives every full configuration (a channel
// change), a per-filter store and a setup saved and opened again: the unit's taps stay as built.
TEST_F(MoreConfigWindows, WidestBandsSurviveConfigurationsAndFiles)
{
    settings::ConfigModel& m = settings::Model();
    for (int16_t type : {settings::ftMultipleNotch, settings::ftMultipleSlot}) {
        SCOPED_TRACE(type);
        const bool notch = type == settings::ftMultipleNotch;
        auto width = [&]() -> int16_t& { return notch ? m.MNotchWidth(1, 1) : m.MSlotWidth(1, 1); };
        choose(StageKind::General, type);
        std::vector<int32_t> built;
        whileOpen(w->btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
            auto& mb = static_cast<panels::MultiBandPanel&>(cw);
            typeAndEnter(mb.bands[0].txtFreq, "1000");
            mb.bands[0].sldrWidth->setPosition(200);
            EXPECT_EQ(width(), 401);
            EXPECT_EQ(mb.bands[0].txtWidth->text(), "2820");
            QTest::mouseClick(mb.btnBuild, Qt::LeftButton);
            built = unit->coefficients(1);
        });
        settle();
        // The band spans bins 142 +- 200 (1000 Hz is bin 142): bins 142 and 330 lie in it, 400 does not.
        EXPECT_NEAR(passed(built, 142), notch ? 0.0 : 1.0, 0.05);
        EXPECT_NEAR(passed(built, 330), notch ? 0.0 : 1.0, 0.05);
        EXPECT_NEAR(passed(built, 400), notch ? 1.0 : 0.0, 0.05);

        w->cmbConfig->setCurrentIndex(settings::cmStereoIndependent);
        settle();
        EXPECT_EQ(width(), 401);
        w->cmbConfig->setCurrentIndex(settings::cmMono);
        settle();
        EXPECT_EQ(width(), 401);
        EXPECT_EQ(unit->coefficients(1), built);

        // Storing any per-filter file validates the whole model.
        testsupport::TempDir folder;
        ASSERT_TRUE(settings::StoreIndivSettings((folder / "other.hrf").string(), settings::istHiResGraphicEq, {1, 1, 1}));
        EXPECT_EQ(width(), 401);

        const std::string setup = (folder / "wide.jvx").string();
        ASSERT_TRUE(settings::SaveSetupFile(setup, 0));
        width() = 3;
        ASSERT_TRUE(settings::LoadSetupFile(setup, 0));
        EXPECT_EQ(width(), 401);
        config::ConfigureDevice(true);
        settle();
        EXPECT_EQ(width(), 401);
        EXPECT_EQ(unit->coefficients(1), built);
    }
}

// Band moves reach the unit only through Build, at once and all together; the depth goes with
// the next tick. Build switches on a stage that is off; Destroy asks first.
TEST_F(MoreConfigWindows, MultipleNotchBuildAndDestroy)
{
    settings::ConfigModel& m = settings::Model();
    for (int16_t type : {settings::ftMultipleNotch, settings::ftMultipleSlot}) {
        SCOPED_TRACE(type);
        const bool notch = type == settings::ftMultipleNotch;
        auto freq = [&](int k) { return notch ? m.MNotchFreq(1, k) : m.MSlotFreq(1, k); };
        auto width = [&](int k) { return notch ? m.MNotchWidth(1, k) : m.MSlotWidth(1, k); };
        choose(StageKind::General, type);
        w->btnFilterActive[1]->setEnabled(true);
        if (w->btnFilterActive[1]->Value() != 0)
            w->btnFilterActive[1]->Click();
        settle();
        ASSERT_EQ(m.StageActive[1], 0);
        whileOpen(w->btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
            auto& mb = static_cast<panels::MultiBandPanel&>(cw);
            EXPECT_EQ(cw.windowTitle().toStdString(), notch ? "Multiple Notch (Filter 1)" : "Multiple Slot (Filter 1)");
            settle();
            config::Device().StageChanged.fill(0);
            typeAndEnter(mb.bands[0].txtFreq, "1000");
            QTest::keyClick(mb.bands[0].sldrWidth, Qt::Key_Right);
            QTest::mouseClick(mb.btnDTMF, Qt::LeftButton);
            EXPECT_EQ(freq(1), 697);
            EXPECT_EQ(width(1), 5);
            EXPECT_EQ(config::RefreshCountdown(), 0);
            EXPECT_EQ(settle(), std::vector<std::string>{});

            typeAndEnter(mb.txtAtten, "40");
            EXPECT_EQ(m.BlockAtten[1], 13107);
            EXPECT_EQ(config::RefreshCountdown(), 5);
            const std::vector<std::string> depthSent = settle();
            EXPECT_FALSE(depthSent.empty());
            for (const std::string& s : depthSent)
                EXPECT_NE(s.rfind("90:", 0), 0u) << s;

            auto coefficientGroups = [](const std::vector<std::string>& sent) {
                int n = 0;
                for (const std::string& s : sent)
                    n += s.rfind("90:", 0) == 0;
                return n;
            };
            QTest::mouseClick(mb.btnBuild, Qt::LeftButton);
            // Sent during the click, not by a tick.
            EXPECT_GT(coefficientGroups(received()), 0);
            const std::vector<int32_t> dtmfTaps = unit->coefficients(1);
            EXPECT_NE(std::count(dtmfTaps.begin(), dtmfTaps.begin() + 1024, 0), 1024);
            // The taps carry what the unit takes away: the stage passes 1 - their magnitude. At 7200
            // Hz the tones' centre bins are round(f x 1024 / 7200 + 0.5): 100, 110, 122, 134, 172,
            // 191, 211 and 233, five bins wide.
            for (int bin : {100, 110, 122, 134, 172, 191, 211, 233}) {
                EXPECT_NEAR(passed(dtmfTaps, bin), notch ? 0.0 : 1.0, 0.05) << bin;
                EXPECT_NEAR(passed(dtmfTaps, bin + 1), notch ? 0.0 : 1.0, 0.3) << bin;
            }
            for (int bin : {20, 60, 150, 300, 450, 511})
                EXPECT_NEAR(passed(dtmfTaps, bin), notch ? 1.0 : 0.0, 0.05) << bin;
            EXPECT_EQ(config::Device().BuildRequested[1], 0);
            EXPECT_EQ(m.StageActive[1], 1);
            EXPECT_EQ(w->btnFilterActive[1]->Value(), 1);
            EXPECT_EQ(cw.btnFilterActive->Value(), 1);
            // A long send's busy look leaves its cursor until the event loop runs again.
            EXPECT_TRUE(testsupport::waitUntil([] { return QApplication::overrideCursor() == nullptr; }));
            for (common::GraphicButton* b : {mb.btnBuild, mb.btnDestroy, cw.btnOK, cw.btnFilterActive})
                EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
            settle();

            answers["Multiple Notch Destroy"] = common::vbNo;
            shown.clear();
            QTest::mouseClick(mb.btnDestroy, Qt::LeftButton);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].prompt, "Are you sure that you wish to destroy the filter?");
            EXPECT_EQ(shown[0].style, common::vbYesNo | common::vbExclamation | common::vbDefaultButton2);
            EXPECT_EQ(freq(1), 697);
            EXPECT_EQ(settle(), std::vector<std::string>{});

            answers["Multiple Notch Destroy"] = common::vbYes;
            m.AdaptClearRequest[1] = 0;
            QTest::mouseClick(mb.btnDestroy, Qt::LeftButton);
            for (int k = 1; k <= 16; ++k) {
                EXPECT_EQ(freq(k), 0) << k;
                EXPECT_EQ(width(k), 3) << k;
                EXPECT_EQ(mb.bands[k - 1].txtFreq->text(), "(Out)");
            }
            EXPECT_GT(coefficientGroups(received()), 0);
            EXPECT_NE(unit->coefficients(1), dtmfTaps);
            // The clear went out with the Build's send, before the flat design.
            EXPECT_EQ(m.AdaptClearRequest[1], 0);
            EXPECT_EQ(m.StageActive[1], 1);
        });
        settle();
    }
}

// A band set in a multiple notch or slot window runs once the window is left, however it is
// left: the way out sends Build's design at once, and the unit then holds the taps a setup saved
// and opened again gives it, in Stereo Linked on both blocks. A window left without a band change
// sends nothing. Every step starts from all bands off, built.
struct WayOutCase {
    const char* name;
    int16_t type;
    int16_t mode;
};

const WayOutCase wayOutCases[] = {
    {"notch_mono", settings::ftMultipleNotch, settings::cmMono},
    {"notch_linked", settings::ftMultipleNotch, settings::cmStereoLinked},
    {"slot_mono", settings::ftMultipleSlot, settings::cmMono},
    {"slot_linked", settings::ftMultipleSlot, settings::cmStereoLinked},
};

class MultiBandWayOut : public MoreConfigWindows, public ::testing::WithParamInterface<WayOutCase> {
protected:
    enum class BandEdit { None, Dtmf, Typed, Dragged };
    enum class Way { Ok, Escape, CloseBox };

    std::vector<int> blocks() const
    {
        return GetParam().mode == settings::cmStereoLinked ? std::vector<int>{1, 2} : std::vector<int>{1};
    }

    // What the unit got besides the polls of its level readings.
    std::vector<std::string> sentSincePolls()
    {
        std::vector<std::string> frames = received();
        frames.erase(std::remove_if(frames.begin(), frames.end(),
                                    [](const std::string& f) { return f.rfind("232:", 0) == 0; }),
                     frames.end());
        return frames;
    }

    std::vector<std::vector<int32_t>> unitTaps() const
    {
        std::vector<std::vector<int32_t>> taps;
        for (int b : blocks())
            taps.push_back(unit->coefficients(b));
        return taps;
    }

    int16_t& frequency(int band) const
    {
        settings::ConfigModel& m = settings::Model();
        return GetParam().type == settings::ftMultipleNotch ? m.MNotchFreq(1, band) : m.MSlotFreq(1, band);
    }
    int16_t& width(int band) const
    {
        settings::ConfigModel& m = settings::Model();
        return GetParam().type == settings::ftMultipleNotch ? m.MNotchWidth(1, band) : m.MSlotWidth(1, band);
    }

    // All bands off and 3 bins wide, the unit running that design.
    void flatBands()
    {
        for (int k = 1; k <= 16; ++k) {
            frequency(k) = 0;
            width(k) = 3;
        }
        config::ConfigureDevice(true);
        settle();
    }

    static void edit(panels::MultiBandPanel& mb, BandEdit e)
    {
        panels::MultiBandPanel::Band& band = mb.bands[0];
        switch (e) {
        case BandEdit::None: break;
        case BandEdit::Dtmf: QTest::mouseClick(mb.btnDTMF, Qt::LeftButton); break;
        case BandEdit::Typed:
            // Typed and left pending in the box: the way out commits it.
            QTest::mouseClick(band.txtFreq, Qt::LeftButton);
            band.txtFreq->selectAll();
            QTest::keyClicks(band.txtFreq, "1000");
            break;
        case BandEdit::Dragged: {
            band.sldrFreq->repaint();
            const int from = static_cast<int>(std::lround(testsupport::PointerAlong(*band.sldrFreq)));
            const int y = band.sldrFreq->height() / 2;
            QTest::mousePress(band.sldrFreq, Qt::LeftButton, {}, QPoint(from, y));
            QTest::mouseMove(band.sldrFreq, QPoint(from + 20, y));
            QTest::mouseMove(band.sldrFreq, QPoint(from + 40, y));
            QTest::mouseRelease(band.sldrFreq, Qt::LeftButton, {}, QPoint(from + 40, y));
            break;
        }
        }
    }

    static void leave(panels::ConfigWindow& cw, Way way)
    {
        switch (way) {
        case Way::Ok: QTest::mouseClick(cw.btnOK, Qt::LeftButton); break;
        case Way::Escape: {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && cw.isAncestorOf(focus) ? focus : &cw, Qt::Key_Escape);
            break;
        }
        case Way::CloseBox: cw.close(); break;
        }
    }
};

TEST_P(MultiBandWayOut, LeavingBuildsTheChangedBands)
{
    const WayOutCase& c = GetParam();
    w->cmbConfig->setCurrentIndex(c.mode);
    settle();
    ASSERT_EQ(settings::Model().ChannelConfig, c.mode);
    choose(StageKind::General, c.type);
    struct Step {
        const char* name;
        BandEdit edit;
        Way way;
    };
    const Step steps[] = {
        {"unchanged, OK", BandEdit::None, Way::Ok},         {"unchanged, Esc", BandEdit::None, Way::Escape},
        {"unchanged, close box", BandEdit::None, Way::CloseBox}, {"DTMF, OK", BandEdit::Dtmf, Way::Ok},
        {"DTMF, Esc", BandEdit::Dtmf, Way::Escape},           {"typed, OK", BandEdit::Typed, Way::Ok},
        {"typed, Esc", BandEdit::Typed, Way::Escape},         {"dragged, OK", BandEdit::Dragged, Way::Ok},
        {"dragged, Esc", BandEdit::Dragged, Way::Escape},     {"DTMF, close box", BandEdit::Dtmf, Way::CloseBox},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        flatBands();
        const std::vector<std::vector<int32_t>> flat = unitTaps();
        std::vector<std::string> sent;
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* mb = qobject_cast<panels::MultiBandPanel*>(windows->ActiveConfigForm());
            ASSERT_NE(mb, nullptr);
            settle();  // what the load marked
            // The user works in the window: it is the active one.
            mb->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(mb));
            edit(*mb, s.edit);
            EXPECT_EQ(sentSincePolls(), std::vector<std::string>{}) << "nothing before the way out";
            ran = true;
            leave(*mb, s.way);
            sent = sentSincePolls();
        });
        w->btnFilterConfig[1]->Click();
        ASSERT_TRUE(ran);
        ASSERT_TRUE(testsupport::waitUntil([&] { return windows->ActiveConfigForm() == nullptr; }));
        if (s.edit == BandEdit::None) {
            EXPECT_EQ(sent, std::vector<std::string>{});
            EXPECT_EQ(unitTaps(), flat);
            continue;
        }
        switch (s.edit) {
        case BandEdit::Dtmf: EXPECT_EQ(frequency(8), 1633); break;
        case BandEdit::Typed: EXPECT_EQ(frequency(1), 1000); break;
        default: EXPECT_GT(frequency(1), 0); break;
        }
        EXPECT_NE(std::find_if(sent.begin(), sent.end(), [](const std::string& f) { return f.rfind("90:", 0) == 0; }),
                  sent.end())
            << "the taps went at the way out";
        settleTicks();
        EXPECT_EQ(sentSincePolls(), std::vector<std::string>{}) << "sent once";
        const std::vector<std::vector<int32_t>> left = unitTaps();
        EXPECT_NE(left, flat);
        EXPECT_EQ(left.front(), left.back()) << "both blocks of Stereo Linked";

        // Saved and opened again: the same taps.
        testsupport::TempDir folder;
        const std::string setup = (folder / "bands.jvx").string();
        ASSERT_TRUE(settings::SaveSetupFile(setup, 0));
        for (int b : blocks())
            unit->setCoefficients(b, std::vector<int32_t>(8192, -7));
        ASSERT_TRUE(settings::LoadSetupFile(setup, 0));
        config::ConfigureDevice(true);
        settle();
        EXPECT_EQ(unitTaps(), left);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, MultiBandWayOut, ::testing::ValuesIn(wayOutCases),
                         [](const ::testing::TestParamInfo<WayOutCase>& info) { return std::string(info.param.name); });

// Beside a display window the multiple notch window stays open while the user leaves the program
// from the main window: the DTMF bands set in it reach the unit before the port closes.
TEST_F(ConfigWindowsTest, ExitWithUnbuiltBandsSendsThemFirst)
{
    master::MasterControl& w = startWithWindows(true, true);
    w.cmbBandwidth->setCurrentIndex(0);
    w.cmbFilter[1]->setCurrentIndex(settings::ftMultipleNotch);
    settle();
    const std::vector<int32_t> flat = unit->coefficients(1);
    windows->ShowDisplay(1);
    w.btnFilterConfig[1]->Click();
    auto* mb = qobject_cast<panels::MultiBandPanel*>(windows->ActiveConfigForm());
    ASSERT_NE(mb, nullptr);
    ASSERT_FALSE(mb->isModal());
    settle();
    QTest::mouseClick(mb->btnDTMF, Qt::LeftButton);
    ASSERT_EQ(settings::Model().MNotchFreq(1, 1), 697);
    received();
    w.mnuExit->trigger();
    ASSERT_TRUE(w.unloaded());
    const std::vector<std::string> sent = received();
    EXPECT_NE(std::find_if(sent.begin(), sent.end(), [](const std::string& f) { return f.rfind("90:", 0) == 0; }),
              sent.end());
    const std::vector<int32_t> taps = unit->coefficients(1);
    EXPECT_NE(taps, flat);
    // The first tone's centre bin at 7200 Hz: round(697 x 1024 / 7200 + 0.5) = 100, taken away.
    EXPECT_NEAR(passed(taps, 100), 0.0, 0.05);
}

// The level bar and the overload marks follow what the unit reports, in every channel mode.
TEST_F(MoreConfigWindows, ParametricLevelFromTheUnit)
{
    choose(StageKind::General, settings::ftTriParametric);
    unitsim::UnitStatus status;
    status.blockLevel[0] = 1000;   // block 1
    status.blockLevel[1] = 20675;  // block 2
    status.blockLevel[3] = 0x8000 | 20675;  // block 4: bit 15 is not part of the level
    status.blockFlags[1] = 8;
    unit->setStatus(status);
    struct Case {
        int16_t mode;
        int32_t level;
        bool overload;
    };
    const Case cases[] = {
        {settings::cmMono, 1000, false},
        {settings::cmStereoLinked, 20675, true},
        {settings::cmStereoIndependent, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        settings::Model().ChannelConfig = c.mode;
        whileOpen(w->btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
            auto& par = static_cast<panels::ParametricPanel&>(cw);
            tickUntil([] { return device::Status().BlockLevelWord[2] == 20675; }, "block 2's level word 20675");
            ASSERT_EQ(device::Status().BlockLevelWord[2], 20675);
            par.Timer1_Timer();
            EXPECT_EQ(par.lbOutput->Value(), config::DbToBarPosition(config::LevelToDb(c.level)));
            EXPECT_EQ(par.TestLabel->isVisible(), c.overload);
            EXPECT_EQ(par.substages[0].BoostText->palette().color(QPalette::Base),
                      c.overload ? QColor(255, 0, 0) : QColor(224, 224, 224));
            // A click on the window's background gives the focus to its active button.
            QTest::mouseClick(&cw, Qt::LeftButton, {}, QPoint(cw.width() - 5, cw.height() - 5));
            EXPECT_EQ(cw.focusWidget(), cw.btnFilterActive);
        });
    }
}

} // namespace
