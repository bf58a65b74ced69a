// Every section of every stage type over a hidden window whose controls read as their names:
// the exact lines, their indents, their number and how each section ends.
#include "report/fake_windows.h"

#include "analysis/report/stage_sections.h"
#include "settings/config_model.h"

#include <gtest/gtest.h>

namespace reporttest {
namespace {

// Selects which of the three append functions a case calls.
enum class Kind { General, Broadband, Equaliser };

// The indent passed as 20 starts each section line; J, five deeper, starts the sub-lines under a
// heading such as Slider Settings or Substage.
const std::string I(20, ' ');
const std::string J(25, ' ');

// One stage type's expected section: the window class it opens, how many lines it adds, its
// leading lines and its last line.
struct Case {
    Kind kind;
    int16_t type;
    const char* window;  // "" when the section opens none
    std::size_t count;
    std::vector<std::string> first;  // the first lines (all of them for short sections)
    std::string last;
};

// Controls read as their names, so most values appear as control names, while words and option
// indexes come from the model set in SetUp; markers such as %CO2, %SI2 and %EG2 carry slot 2.
// Codes past each kind's last window (General 17 and -1, Broadband 3, Equaliser 4) open nothing
// and write No Data Available then a blank line; General 12 and Equaliser 1 open nothing either
// and write their marker, General 12 after a blank line.
const Case Cases[] = {
    {Kind::General, 0, "Ctl2CH", 10,
     {I + "Filter Size: txtTaps taps (txtTapsTime milliseconds)", I + "DelayChannel: DelayChan(1)",
      I + "Delay: txtPredSpan samples (txtPredSpanTime milliseconds)", I + "Adapt Rate: Mu = txtAdapt x 2^-14",
      I + "Adapt Mode: Fixed", I + "Filter Adapts: AdaptSelect(5)", I + "Threshold: -20dB",
      I + "Processor Output: ProcessOutput(1)", I + "Adapt/Freeze: Adapt"},
     "%CO2"},
    {Kind::General, 1, "Ctl1CH", 9,
     {I + "Filter Size: txtTaps taps (txtTapsTime milliseconds)",
      I + "Prediction Span: txtPredSpan samples (txtPredSpanTime milliseconds)", I + "Adapt Rate: Mu = txtAdapt x 2^-14",
      I + "Adapt Mode: Auto Normalize", I + "Filter Adapts: AdaptSelect(4)", I + "Threshold: -1dB",
      I + "Processor Output: ProcessOutput(0)", I + "Adapt/Freeze: Adapt"},
     "%CO2"},
    {Kind::General, 2, "CtlLPF", 3,
     {I + "Cutoff Frequency: txtCutoff Hz", I + "Transition Slope: txtTransSlope dB/Octave"},
     I + "Stopband Attenuation: txtAtten dB"},
    {Kind::General, 3, "CtlHPF", 3, {I + "Cutoff Frequency: txtCutoff Hz"}, I + "Stopband Attenuation: txtAtten dB"},
    {Kind::General, 4, "CtlBPF", 6,
     {I + "Lower Cutoff Frequency: txtLoCutoff Hz", I + "Upper Cutoff Frequency: txtHiCutoff Hz",
      I + "Transition Slope: ", J + "Lower: txtLoTransSlope dB/Octave", J + "Upper: txtHiTransSlope dB/Octave"},
     I + "Stopband Attenuation: txtAtten dB"},
    {Kind::General, 5, "CtlBSF", 6, {I + "Lower Cutoff Frequency: txtLoCutoff Hz"}, I + "Stopband Attenuation: txtAtten dB"},
    {Kind::General, 6, "CtlComb", 4,
     {I + "Comb Frequency: txtFreq Hz", I + "Notch Depth: txtDepth dB", I + "Notch Limit: txtLimit Hz"},
     I + "Notch Harmonics: optHarmonic(2)"},
    {Kind::General, 7, "CtlNotch", 3, {I + "Notch Frequency: txtFreq Hz", I + "Notch Width: txtWidth Hz"},
     I + "Notch Depth: txtAtten dB"},
    {Kind::General, 8, "CtlMNotch", 33,
     {I + "Notch 1 Frequency: txtFreq(0) Hz", I + "Notch 1 Width: txtWidth(0) Hz", I + "Notch 2 Frequency: (Out) Hz"},
     I + "Attenuation: txtAtten"},
    {Kind::General, 9, "CtlSlot", 3, {I + "Slot Frequency: txtFreq Hz", I + "Slot Width: txtWidth Hz"},
     I + "Stopband Attenuation: txtAtten dB"},
    {Kind::General, 10, "CtlMSlot", 33, {I + "Slot 1 Frequency: txtFreq(0) Hz"}, I + "Attenuation: txtAtten"},
    {Kind::General, 11, "CtlSIF", 8,
     {I + "Filter Operation: ModeSelect(1)", I + "Filter Amount: txtRange %", I + "Filter Output Gain: txtFilterGain dB",
      I + "fraLoAttack: txtLoAttack Hz", I + "fraHiAttack: txtHiAttack Hz", I + "Output Shape: ROSSelect(3)", ""},
     "%SI2"},
    {Kind::General, 12, "", 2, {""}, "%SG2"},
    {Kind::General, 13, "Ctl20Ban", 21, {I + "Slider Settings:", J + "frequency(0)Hz Band Gain: Gain(0)dB"},
     J + "frequency(19)Hz Band Gain: Gain(19)dB"},
    {Kind::General, 14, "CtlParEq", 18,
     {I + "Substage 1:", J + "Center Frequency: CenterText(0)Hz", J + "Width: RatioText(0)Hz",
      J + "Boost/Cut: BoostText(0)dB", J + "Active/Inactive: Active", "", I + "Substage 2:",
      J + "Center Frequency: CenterText(1)Hz", J + "Width: RatioText(1)Hz", J + "Boost/Cut: BoostText(1)dB",
      J + "Active/Inactive: Inactive", "", I + "Substage 3:"},
     ""},
    {Kind::General, 15, "CtlSpcht", 4,
     {I + "Pitch Frequency: txtFreq Hz", I + "Pitch Attenuation: txtDepth dB", I + "Pitch Limit: txtLimit Hz"},
     I + "Pitch Harmonics: optHarmonic(2)"},
    {Kind::General, 16, "CtlLCE", 6,
     {I + "Expansion Ratio: txtExpRatio", I + "Compression Ratio: txtCompRatio", I + "Limit Threshold: txtLimitThresh dB",
      I + "Compression Threshold: txtCompThresh dB", I + "Attack Time: txtAttack ms"},
     I + "Release Time txtRelease ms"},
    {Kind::General, 17, "", 2, {I + "No Data Available."}, ""},
    {Kind::General, -1, "", 2, {I + "No Data Available."}, ""},
    {Kind::Broadband, 0, "CtlNoiseReducer", 4,
     {I + "Master Attenuation: txtAtten", I + "Noise Smoothing: Active", I + "Output Gain: txtFilterGain"}, ""},
    {Kind::Broadband, 1, "CtlNoiseEq", 25,
     {I + "Slider Settings:", J + "lblFreq(0) Hz Band Reduction: lblGain(0)%"}, ""},
    {Kind::Broadband, 2, "CtlASIF", 10,
     {I + "Filter Operation:optMode(1)", I + "Filter is Adapting", I + "Output Shape: optCurve(3)",
      I + "fraLoAttack: txtLoAttack", I + "fraHiAttack: txtHiAttack", I + "Filter Amount: txtRange",
      I + "Auto Gain Enabled", "", "%AS2"},
     ""},
    {Kind::Broadband, 3, "", 2, {I + "No Data Available."}, ""},
    {Kind::Equaliser, 0, "CtlEq", 22, {I + "Slider Settings:", J + "frequency(0)Hz Band Gain: Gain(0)dB"}, ""},
    {Kind::Equaliser, 1, "", 1, {}, "%EG2"},
    {Kind::Equaliser, 2, "CtPar2Eq", 12,
     {I + "Substage 1:", J + "Center Frequency: CenterText(0)Hz", J + "Width: RatioText(0)Hz",
      J + "Boost/Cut: BoostText(0)dB", J + "Active/Inactive: Active", "", I + "Substage 2:",
      J + "Center Frequency: CenterText(1)Hz", J + "Width: RatioText(1)Hz", J + "Boost/Cut: BoostText(1)dB",
      J + "Active/Inactive: Inactive"},
     ""},
    {Kind::Equaliser, 3, "CtlLCE_EQ", 7, {I + "Expansion Ratio: txtExpRatio"}, ""},
    {Kind::Equaliser, 4, "", 2, {I + "No Data Available."}, ""},
};

class StageSectionsTest : public ::testing::Test {
protected:
    std::unique_ptr<settings::ConfigModel> model = std::make_unique<settings::ConfigModel>();
    FakeWindows windows;

    void SetUp() override
    {
        settings::ConfigModel& m = *model;
        m.RcDelayChannel[2] = 3;  // only its lowest bit counts
        // Here 2 reads Fixed for type 0, while OneChAutoNormalize 1 reads Auto Normalize for type
        // 1.
        m.RcAutoNormalize[2] = 2;
        // Option indexes from the model appear as the named button, e.g. RcAdaptCondition 5 as
        // AdaptSelect(5) and OneChAdaptCondition 4 as AdaptSelect(4).
        m.RcAdaptCondition[2] = 5;
        m.RcThreshold[2] = -20;
        m.RcProcOutput[2] = 1;
        m.OneChAutoNormalize[2] = 1;
        m.OneChAdaptCondition[2] = 4;
        m.OneChThreshold[2] = -1;
        // 5 reads Adapt on the Adapt/Freeze line; the words test shows 0 reads Freeze.
        m.StageAdapt[2] = 5;
        m.CombHarmonics[2] = 2;
        m.SifMode[2] = 1;
        m.SifShape[2] = 3;
        // -1 reads Active and 1 Inactive; the words test shows 0 also reads Inactive.
        m.TriParActive(2, 0) = -1;
        m.TriParActive(2, 1) = 1;
        // Operation 2 reads optMode(1) and adaptOn 1 Filter is Adapting; adaptOn 2 reads Filter is
        // Frozen, and operation 0 fails the read.
        m.Asif[2].operation = 2;
        m.Asif[2].adaptOn = 1;
        m.Asif[2].outputShape = 3;
        // The dual parametric equalizer case in slot 2 expects these two flags as its Active and
        // then Inactive substage.
        m.BlockParActive(10, 0) = -1;
        m.BlockParActive(10, 1) = 1;
        // Overrides the name-as-text read: the second notch frequency shows (Out), and the band
        // captions differ in case, which the section writes lower-cased with Hz appended, so
        // FREQUENCY(19) reads frequency(19)Hz.
        windows.window.texts["txtFreq(1)"] = "(Out)";
        windows.window.texts["Frequency(0)"] = "frequency(0)";
        windows.window.texts["Frequency(19)"] = "FREQUENCY(19)";
        // A non-zero btnActive reads Active; chkAutoGain 1 gives the Auto Gain Enabled line, 0 the
        // Output Gain line.
        windows.window.values = {{"btnActive", 5}, {"chkAutoGain", 1}};
    }

    // Every section here is built for slot 2 with the indent 20.
    bool append(std::string& text, Kind kind, int16_t type)
    {
        switch (kind) {
        case Kind::Broadband: return analysis::AppendBroadbandSettings(text, 2, type, 20, *model, windows);
        case Kind::Equaliser: return analysis::AppendEqualizerSettings(text, 2, type, 20, *model, windows);
        case Kind::General: break;
        }
        return analysis::AppendFilterSettings(text, 2, type, 20, *model, windows);
    }
};

TEST_F(StageSectionsTest, EveryTypeCode)
{
    for (const Case& c : Cases) {
        const std::string where = std::to_string(static_cast<int>(c.kind)) + "/" + std::to_string(c.type);
        windows.opened.clear();
        // A leading line checks that the section only appends: the text must still start with it,
        // and the 8 characters of before plus CR LF are cut off to get what was added.
        std::string text = "before\r\n";
        EXPECT_TRUE(append(text, c.kind, c.type)) << where;
        ASSERT_EQ(text.rfind("before\r\n", 0), 0u) << where;
        const std::string added = text.substr(8);
        // Every section must end with CR LF; an addition shorter than two characters compares
        // empty and fails.
        EXPECT_EQ(added.size() >= 2 ? added.substr(added.size() - 2) : "", "\r\n") << where;
        const std::vector<std::string> l = splitLines(added);
        EXPECT_EQ(l.size(), c.count) << where;
        ASSERT_GE(l.size(), c.first.size()) << where;
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(l[i], c.first[i]) << where << " line " << i;
        EXPECT_EQ(l.back(), c.last) << where;
        // A non-empty class means exactly one window, opened for slot 2, and an empty one means
        // none; either way all must be released.
        if (*c.window) {
            ASSERT_EQ(windows.opened.size(), 1u) << where;
            EXPECT_EQ(windows.opened[0].windowClass, c.window) << where;
            EXPECT_EQ(windows.opened[0].slot, 2) << where;
        } else {
            EXPECT_TRUE(windows.opened.empty()) << where;
        }
        EXPECT_EQ(windows.open, 0) << where;
    }
}

TEST_F(StageSectionsTest, ValuesThatDecideAWord)
{
    struct Word {
        std::function<void(settings::ConfigModel&, FakeWindows&)> set;
        Kind kind;
        int16_t type;
        std::string line;
    };
    const Word words[] = {
        {[](auto& m, auto&) { m.StageAdapt[2] = 0; }, Kind::General, 1, I + "Adapt/Freeze: Freeze"},
        {[](auto& m, auto&) { m.RcDelayChannel[2] = 2; }, Kind::General, 0, I + "DelayChannel: DelayChan(0)"},
        {[](auto& m, auto&) { m.TriParActive(2, 0) = 0; m.TriParActive(2, 2) = -1; }, Kind::General, 14, J + "Active/Inactive: Active"},
        {[](auto&, auto& w) { w.window.values["btnActive"] = 0; }, Kind::Broadband, 0, I + "Noise Smoothing: Inactive"},
        {[](auto&, auto& w) { w.window.values["chkAutoGain"] = 0; }, Kind::Broadband, 2, I + "Output Gain: txtFilterGain"},
        {[](auto& m, auto&) { m.Asif[2].adaptOn = 2; }, Kind::Broadband, 2, I + "Filter is Frozen"},
        {[](auto&, auto& w) { w.window.texts["Frequency(3)"] = "1.2K"; }, Kind::Equaliser, 0,
         J + "1.2kHz Band Gain: Gain(3)dB"},
    };
    for (const Word& w : words) {
        // SetUp restores the values the changes touch, so each change flips one word of a single
        // line.
        SetUp();
        w.set(*model, windows);
        std::string text;
        append(text, w.kind, w.type);
        const std::vector<std::string> l = splitLines(text);
        EXPECT_EQ(std::count(l.begin(), l.end(), w.line), 1) << w.line;
    }
}

// Each spoil makes one read fail; the section must return false and keep every other line, e.g.
// CombHarmonics 7 leaves 3 of the comb's 4 lines and a missing txtWidth(7) leaves 32 of the
// multi-notch's 33.
TEST_F(StageSectionsTest, AFailingReadDropsOnlyItsLine)
{
    struct Spoil {
        std::function<void(settings::ConfigModel&, FakeWindows&)> set;
        Kind kind;
        int16_t type;
        std::size_t count;  // lines left
    };
    const Spoil spoils[] = {
        {[](auto& m, auto&) { m.CombHarmonics[2] = 7; }, Kind::General, 6, 3},
        {[](auto& m, auto&) { m.RcAdaptCondition[2] = -1; }, Kind::General, 0, 9},
        {[](auto& m, auto&) { m.OneChAdaptCondition[2] = 5; }, Kind::General, 1, 8},
        {[](auto& m, auto&) { m.SifShape[2] = 4; }, Kind::General, 11, 7},
        {[](auto& m, auto&) { m.Asif[2].operation = 0; }, Kind::Broadband, 2, 9},
        {[](auto&, auto& w) { w.window.missing = {"txtWidth(7)"}; }, Kind::General, 8, 32},
        // Without its window a section keeps the lines the model gives.
        {[](auto&, auto& w) { w.absent = {"Ctl2CH"}; }, Kind::General, 0, 4},
        {[](auto&, auto& w) { w.absent = {"CtlASIF"}; }, Kind::Broadband, 2, 4},
    };
    for (const Spoil& s : spoils) {
        // Fresh model and windows per case, so absent and missing lists do not carry over.
        model = std::make_unique<settings::ConfigModel>();
        windows = FakeWindows{};
        SetUp();
        s.set(*model, windows);
        std::string text;
        EXPECT_FALSE(append(text, s.kind, s.type)) << s.type;
        EXPECT_EQ(splitLines(text).size(), s.count) << s.type;
        EXPECT_EQ(windows.open, 0);
    }
}

} // namespace
} // namespace reporttest
