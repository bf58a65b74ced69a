// The bandpass, bandstop, comb and inverse comb windows against the model: slopes and edge
// rule, the comb's frequency and limit rules, typed entries, and what a load stores and marks.
#include "panel_fixture.h"

#include "panels/fixed/bandpass_panels.h"
#include "panels/fixed/comb_panels.h"
#include "panels/fixed/param_row.h"

#include <QRadioButton>

namespace {

using paneltest::PanelFixture;
using settings::Model;

// Counts the beeps of corrected entries.
struct EdgePanels : PanelFixture {
    int beeps = 0;
    panels::BeepSound previous = panels::setBeepSound([this] { ++beeps; });
    ~EdgePanels() override { panels::setBeepSound(previous); }

    static QString text(QWidget* w, const char* box) { return child<common::NumericBox>(w, box)->text(); }
};

TEST_F(EdgePanels, SlopesOfBothEdgesAtOneLength)
{
    auto& m = Model();
    m.BpfLowerCutoff[2] = m.BsfLowerCutoff[2] = 1000;
    m.BpfUpperCutoff[2] = m.BsfUpperCutoff[2] = 2000;
    m.BpfLength[2] = m.BsfLength[2] = 20;
    auto bsf = loaded<panels::CtlBSF>();
    EXPECT_EQ(text(bsf.get(), "txtLoTransSlope"), "67.3");
    EXPECT_EQ(text(bsf.get(), "txtHiTransSlope"), "67.3");
    auto bpf = loaded<panels::CtlBPF>();
    EXPECT_EQ(text(bpf.get(), "txtLoTransSlope"), "33.9");
    EXPECT_EQ(text(bpf.get(), "txtHiTransSlope"), "134.1");

    // A slope typed for one edge sets the shared length; each box shows its own edge's slope at
    // the stored length.
    typeAndEnter(bpf->txtHiTransSlope, "67.3");
    // N 10.25 on the slider, 10 in the model: 0.5 + 2000 * 19 * 37 / 21600 = 65.59 at the upper
    // edge, 0.5 + 500 * 19 * 37 / 21600 = 16.77 at the lower.
    EXPECT_EQ(m.BpfLength[2], 10);
    EXPECT_EQ(text(bpf.get(), "txtHiTransSlope"), "65.6");
    EXPECT_EQ(text(bpf.get(), "txtLoTransSlope"), "16.8");
    typeAndEnter(bpf->txtLoTransSlope, "5000");
    EXPECT_EQ(m.BpfLength[2], 463);
    typeAndEnter(bpf->txtLoTransSlope, "nan");
    EXPECT_EQ(m.BpfLength[2], 463);
    EXPECT_EQ(text(bpf.get(), "txtLoTransSlope"), "792.7");
    QTest::keyClick(bpf->sldrTransSlope, Qt::Key_Left);
    EXPECT_EQ(m.BpfLength[2], 462);
    EXPECT_TRUE(allStagesMarked());
    EXPECT_EQ(beeps, 0);
}

// The 10 Hz rule: a slider move or an upper entry that breaks it is corrected with a beep; a
// lower entry is clamped below the upper edge without one.
TEST_F(EdgePanels, EdgeRule)
{
    struct Case {
        int16_t lower, upper;  // stored before
        const char* control;   // a slider is moved to `value`, a box takes `typed`
        double value;
        const char* typed;
        int16_t expectLower, expectUpper;
        int expectBeeps;
        const char* loText;
        const char* hiText;
    };
    const Case cases[] = {
        {800, 1000, "sldrLoCutoff", 995, nullptr, 990, 1000, 1, "990", "1000"},
        {800, 1000, "sldrHiCutoff", 805, nullptr, 800, 810, 1, "800", "810"},
        {800, 1000, "txtHiCutoff", 0, "500", 800, 810, 1, "800", "810"},
        {800, 1000, "txtHiCutoff", 0, "5", 800, 810, 1, "800", "810"},
        {800, 1000, "txtHiCutoff", 0, "9000", 800, 3200, 0, "800", "3200"},
        {800, 1000, "txtLoCutoff", 0, "1200", 990, 1000, 0, "990", "1000"},
        {800, 1000, "txtLoCutoff", 0, "-7", 0, 1000, 0, "0", "1000"},
        {800, 1000, "txtLoCutoff", 0, "12.5", 12, 1000, 0, "12", "1000"},
        {800, 1000, "txtLoCutoff", 0, "letters", 800, 1000, 0, "800", "1000"},
        {800, 1000, "txtHiCutoff", 0, "nan", 800, 1000, 0, "800", "1000"},
        {800, 1000, "sldrLoCutoff", 0, nullptr, 0, 1000, 0, "Out", "1000"},
        // An upper edge below 10 Hz cannot push the lower edge below 0.
        {0, 5, "sldrLoCutoff", 3, nullptr, 0, 5, 1, "Out", "5"},
    };
    auto& m = Model();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + (c.typed ? c.typed : std::to_string(c.value)));
        m.BpfLowerCutoff[2] = c.lower;
        m.BpfUpperCutoff[2] = c.upper;
        auto w = loaded<panels::CtlBPF>();
        beeps = 0;
        if (c.typed) {
            typeAndEnter(child<common::NumericBox>(w.get(), c.control), c.typed);
        } else {
            child<common::Slider>(w.get(), c.control)->setPosition(c.value);
        }
        EXPECT_EQ(m.BpfLowerCutoff[2], c.expectLower);
        EXPECT_EQ(m.BpfUpperCutoff[2], c.expectUpper);
        EXPECT_EQ(w->loRow->slider->Position(), c.expectLower);
        EXPECT_EQ(w->hiRow->slider->Position(), c.expectUpper);
        EXPECT_EQ(beeps, c.expectBeeps);
        EXPECT_EQ(text(w.get(), "txtLoCutoff"), c.loText);
        EXPECT_EQ(text(w.get(), "txtHiCutoff"), c.hiText);
    }
}

// "Out" stays while the box is only left, and turns into "0" when 0 is typed, with nothing stored;
// the lower slope at 0 Hz is 0.5 at any length and cannot be typed.
TEST_F(EdgePanels, LowerEdgeOut)
{
    auto& m = Model();
    for (bool bandpass : {true, false}) {
        SCOPED_TRACE(bandpass);
        resetModel(0);
        std::unique_ptr<panels::BandpassPanel> w;
        if (bandpass) {
            m.BpfLowerCutoff[2] = 0;
            m.BpfUpperCutoff[2] = 1000;
            m.BpfLength[2] = 50;
            w = loaded<panels::CtlBPF>();
        } else {
            m.BsfLowerCutoff[2] = 0;
            m.BsfUpperCutoff[2] = 1000;
            m.BsfLength[2] = 50;
            w = loaded<panels::CtlBSF>();
        }
        EXPECT_EQ(text(w.get(), "txtLoCutoff"), "Out");
        EXPECT_EQ(text(w.get(), "txtLoTransSlope"), "0.5");
        clearMarks();
        focusOut(w->loRow->box);
        EXPECT_EQ(text(w.get(), "txtLoCutoff"), "Out");
        typeAndEnter(w->loRow->box, "0");
        EXPECT_EQ(text(w.get(), "txtLoCutoff"), "0");
        typeAndEnter(w->txtLoTransSlope, "30");
        EXPECT_EQ(text(w.get(), "txtLoTransSlope"), "0.5");
        EXPECT_EQ(bandpass ? m.BpfLength[2] : m.BsfLength[2], 50);
        EXPECT_EQ(bandpass ? m.BpfLowerCutoff[2] : m.BsfLowerCutoff[2], 0);
        EXPECT_TRUE(nothingMarked());
    }
}

// Load keeps both edges as stored, even when they break the rule: it stores no cutoff and
// corrects nothing; the length and attenuation are stored back and mark.
TEST_F(EdgePanels, HiddenLoadKeepsTheEdges)
{
    auto& m = Model();
    m.BsfLowerCutoff[2] = 995;
    m.BsfUpperCutoff[2] = 1000;
    m.BsfLength[2] = 20;
    m.BsfAtten[2] = 20;
    loaded<panels::CtlBSF>()->Unload();
    EXPECT_EQ(m.BsfLowerCutoff[2], 995);
    EXPECT_EQ(m.BsfUpperCutoff[2], 1000);
    EXPECT_TRUE(nothingMarked());
    EXPECT_EQ(beeps, 0);

    m.BsfLength[2] = 40;
    auto w = loaded<panels::CtlBSF>();
    EXPECT_EQ(m.BsfLowerCutoff[2], 995);
    EXPECT_EQ(m.BsfLength[2], 40);
    EXPECT_TRUE(allStagesMarked());
    EXPECT_EQ(w->loRow->slider->PositionMax(), 3190);
    EXPECT_EQ(w->hiRow->slider->PositionMax(), 3200);
    EXPECT_EQ(text(w.get(), "txtAtten"), "20");
}

struct CombPanels : PanelFixture {
    static QString text(QWidget* w, const char* box) { return child<common::NumericBox>(w, box)->text(); }
};

TEST_F(CombPanels, FrequencyAndLimitRules)
{
    struct Case {
        int16_t bandwidthIndex;
        int16_t delay, limit;  // stored before
        const char* control;
        double position;       // slider moved to
        const char* typed;     // or text typed into the box
        int16_t expectDelay, expectLimit;
        const char* freqText;
        const char* limitText;
    };
    const Case cases[] = {
        {0, 9, 900, "txtFreq", 0, "790", 9, 900, "800.000", "900"},
        {2, 100, 1000, "sldrFreq", 790, nullptr, 15, 1000, "960.000", "1000"},
        {2, 15, 1000, "sldrLimit", 30, nullptr, 15, 975, "960.000", "975"},
        {0, 41, 1000, "sldrLimit", 7, nullptr, 41, 175, "175.610", "175"},
        {0, 100, 1000, "txtLimit", 0, "1012", 100, 1000, "72.000", "1000"},
        // The limit slider starts at 100 Hz, the lowest limit the unit keeps.
        {0, 100, 1000, "txtLimit", 0, "10", 100, 100, "72.000", "100"},
        {0, 100, 1000, "txtLimit", 0, "60", 100, 100, "72.000", "100"},
        {0, 100, 1000, "sldrLimit", 0, nullptr, 100, 100, "72.000", "100"},
        {0, 100, 1000, "txtLimit", 0, "99999", 100, 1000, "72.000", "1000"},
        {0, 100, 1000, "txtFreq", 0, "0", 100, 1000, "72.000", "1000"},
        {0, 100, 1000, "txtFreq", 0, "-100", 100, 1000, "72.000", "1000"},
        {0, 100, 1000, "txtFreq", 0, "nan", 100, 1000, "72.000", "1000"},
        {0, 100, 1000, "txtFreq", 0, "1", 800, 1000, "9.000", "1000"},
        {0, 100, 3200, "txtFreq", 0, "99999", 5, 3200, "1440.000", "3200"},
    };
    auto& m = Model();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + (c.typed ? c.typed : std::to_string(c.position)));
        resetModel(c.bandwidthIndex);
        m.CombDelay[2] = c.delay;
        m.CombLimit[2] = c.limit;
        auto w = loaded<panels::CtlComb>();
        ASSERT_EQ(m.CombDelay[2], c.delay);
        if (c.typed) {
            typeAndEnter(child<common::NumericBox>(w.get(), c.control), c.typed);
        } else {
            child<common::Slider>(w.get(), c.control)->setPosition(c.position);
        }
        EXPECT_EQ(m.CombDelay[2], c.expectDelay);
        EXPECT_EQ(m.CombLimit[2], c.expectLimit);
        EXPECT_EQ(text(w.get(), "txtFreq"), c.freqText);
        EXPECT_EQ(text(w.get(), "txtLimit"), c.limitText);
    }

    // A limit equal to the whole part of the frequency stands until the frequency slider moves.
    resetModel(0);
    m.CombDelay[2] = 41;
    m.CombLimit[2] = 1000;
    auto w = loaded<panels::CtlComb>();
    w->limitRow->slider->setPosition(7);
    EXPECT_EQ(m.CombLimit[2], 175);
    EXPECT_EQ(m.CombDelay[2], 41);
    w->freqRow->slider->setPosition(800 - 40);
    EXPECT_EQ(m.CombDelay[2], 42);
    EXPECT_EQ(text(w.get(), "txtFreq"), "171.429");
}

TEST_F(CombPanels, InverseCombHasNoRuleBetweenFrequencyAndLimit)
{
    auto& m = Model();
    resetModel(2);
    m.CombDelay[2] = 100;
    m.CombLimit[2] = 3000;
    auto w = loaded<panels::CtlSpcht>();
    typeAndEnter(w->limitRow->box, "50");
    EXPECT_EQ(m.CombLimit[2], 100);
    EXPECT_EQ(text(w.get(), "txtLimit"), "100");
    typeAndEnter(w->freqRow->box, "2000");
    EXPECT_EQ(m.CombDelay[2], 7);
    EXPECT_EQ(m.CombLimit[2], 100);
    EXPECT_EQ(text(w.get(), "txtFreq"), "2057.143");
    typeAndEnter(w->limitRow->box, "1010");
    EXPECT_EQ(m.CombLimit[2], 1010);

    // The comb takes the inverse comb's limit down to its 25 Hz step.
    auto comb = loaded<panels::CtlComb>();
    EXPECT_EQ(m.CombLimit[2], 1000);
    EXPECT_EQ(text(comb.get(), "txtLimit"), "1000");

    // 2510 lies between two steps and loads at position 100, where the slider already stands: the
    // load stores what the box shows all the same.
    resetModel(5);
    m.CombLimit[2] = 2510;
    comb = loaded<panels::CtlComb>();
    EXPECT_EQ(comb->limitRow->slider->Position(), 100);
    EXPECT_EQ(m.CombLimit[2], 2500);
    EXPECT_EQ(text(comb.get(), "txtLimit"), "2500");

    // A stored frequency above the stored limit is brought down to it while the comb loads.
    resetModel(0);
    m.CombDelay[2] = 41;
    m.CombLimit[2] = 175;
    loaded<panels::CtlComb>();
    EXPECT_EQ(m.CombDelay[2], 42);
    EXPECT_EQ(m.CombLimit[2], 175);
}

TEST_F(CombPanels, DepthAndHarmonics)
{
    auto& m = Model();
    m.CombDepth[2] = 20;
    m.CombHarmonics[2] = 2;
    clearMarks();
    auto w = loaded<panels::CtlSpcht>();
    // Load stores the harmonic choice through its click: that alone marks.
    EXPECT_TRUE(allStagesMarked());
    EXPECT_TRUE(w->optHarmonic[2]->isChecked());
    struct Case {
        const char* typed;
        int16_t depth;
        const char* shown;
    };
    for (const Case& c : {Case{"75", 60, "60"}, Case{"5", 10, "10"}, Case{"33.5", 34, "34"}, Case{"x", 34, "34"}}) {
        typeAndEnter(w->depthRow->box, c.typed);
        EXPECT_EQ(m.CombDepth[2], c.depth) << c.typed;
        EXPECT_EQ(text(w.get(), "txtDepth"), c.shown) << c.typed;
    }
    clearMarks();
    w->optHarmonic[1]->click();
    EXPECT_EQ(m.CombHarmonics[2], 1);
    EXPECT_TRUE(allStagesMarked());
    EXPECT_EQ(w->optHarmonic[1]->objectName(), "optHarmonic(1)");
    EXPECT_EQ(w->optHarmonic[1]->text(), "Odd");
}

} // namespace
