// The report text built over set windows: the whole text for a fixed setup, the description's
// wrapping, which stages are written, and steps that fail.
#include "report/fake_windows.h"

#include "analysis/printing/print_graph.h"
#include "analysis/report/setup_report.h"
#include "settings/config_model.h"

#include <gtest/gtest.h>

namespace reporttest {
namespace {

using analysis::BuildSetupReport;
using analysis::ReportContext;

// Ends every line, the last included, with CR LF, the break the report writes; an empty list gives
// an empty string.
std::string join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

// Each test builds over its own model and fake windows; tests that loop over cases replace both
// and call SetUp again so one case's changes cannot reach the next.
class SetupReportTest : public ::testing::Test {
public:
    std::unique_ptr<settings::ConfigModel> model = std::make_unique<settings::ConfigModel>();
    FakeWindows windows;

    void SetUp() override
    {
        // Two stages, with stage 1 lowpass and equalizer 1 spectral graphic, both active in the
        // model.
        settings::ConfigModel& m = *model;
        m.NumFilters = 2;
        m.StageType[1] = settings::ftLowpass;
        m.EqType[1] = settings::eqSpectralGraphic;
        m.StageActive[1] = 1;
        m.EqActive[1] = 1;
        FakeControls& w = windows.main;
        w.texts = {{"cmbBandwidth", "5.4 kHz"}, {"cmbConfig", "Mono"},     {"optNumFilters(1)", "2"},
                   {"fraStage(1)", "Filter 1"}, {"fraStage(2)", "Filter 2"}, {"cmbFilter(1)", "Lowpass"},
                   {"fraEq(1)", "Equalizer"},   {"cmbEq(1)", "Spectral Graphic"}};
        // Buttons that show other states than the model: the status lines follow the model.
        w.values = {{"btnFilterActive(1)", 0}, {"btnFilterActive(2)", 1}, {"btnEqActive(1)", 0}};
        // Frames the report finds hidden; their stages are left out, which is why only Filter 1,
        // Filter 2 and one equalizer appear and the EQ count reads 1.
        w.hidden = {"fraStage(3)", "fraStage(4)", "fraStage(5)", "fraStage(6)", "fraBroadband(1)",
                    "fraBroadband(2)", "fraEq(2)"};
    }

    std::string build(bool* ok = nullptr)
    {
        std::string text;
        // A sample rate of 12000 prints as 12.0000 kHz, and versions 3 and 1 as Version 3.1 in the
        // heading.
        const ReportContext context{*model, 12000.0f, "Brimvale", 3, 1, "07/03/2026", "14:05:09"};
        const bool built = BuildSetupReport(text, context, windows);
        if (ok)
            *ok = built;
        // Checked after each build, failing ones included, so an early return that leaves a window
        // open shows up.
        EXPECT_EQ(windows.open, 0) << "every hidden window is released";
        return text;
    }
};

TEST_F(SetupReportTest, WholeTextWithFrontPanelLevelsAndAWrappedDescription)
{
    settings::ConfigModel& m = *model;
    // The 65-x word ends past the 60th character, so the line breaks after its blank, which stays
    // at the line's end; the trailing CR LF leaves a last, empty description line that still gets
    // its indent.
    m.SetupDescription = "Setup A\r\nLine B\nstill B\r\n" + std::string(65, 'x') + " tail words here\r\n";
    m.LevelControlMode = 1;
    m.AdaptEnabled = 0;
    m.ChannelSwap = 1;
    m.ProcEnabled = 2;  // only 1 is "In"
    m.InputHpfOn = 0;
    m.InputHpfCutoff = 150;
    m.LimiterOn = 1;
    m.LimiterRelease = 2;
    m.LimiterThreshold = 3;
    m.LimiterLinked = 1;
    m.OutputHpfOn = -1;  // any non-zero is "In"
    m.OutputHpfCutoff = 300;
    m.AgcRelease = 1;
    m.AgcMaxGain = 6;
    // Puts the %SA marker at the end of the text.
    windows.analyserShown = true;
    bool ok = false;
    const std::string text = build(&ok);
    EXPECT_TRUE(ok);
    // Limiter and AGC choices appear as the fake window's option names with the model's index,
    // e.g. LimiterRelease 2 as optRelease(2); the filter status lines follow the model, not the
    // buttons.
    EXPECT_EQ(text, join({"",
                          "          Brimvale Master Control Version 3.1",
                          "          Setup Report for 07/03/2026 14:05:09",
                          "          Description:",
                          "               Setup A",
                          "               Line B",
                          "               still B",
                          "               " + std::string(65, 'x') + " ",
                          "               tail words here",
                          "               ",
                          "",
                          "          System Settings:",
                          "               Bandwidth: 5.4 kHz",
                          "               Sample Frequency: 12.0000 kHz",
                          "               Configuration: Mono",
                          "               Number DSP Stages: 2",
                          "               Number EQ Stages: 1",
                          "               Adaptation: Inactive",
                          "               Digital Channel Swap Enabled",
                          "               Processor: Out",
                          "",
                          "          Input Processor:",
                          "               Input Levels: ",
                          "                    Front panel controls used to set input level.",
                          "               Input HPF: Out",
                          "                    Cutoff Frequency: 150 Hz",
                          "               Limiter: In",
                          "                    Limiter Release Time: optRelease(2)",
                          "                    Limiter Threshold: optThreshold(3)",
                          "                    Limiters: optLinked(1)",
                          "",
                          "          DSP Processor: (follows below)",
                          "",
                          "          Output Processor:",
                          "",
                          "               Output HPF: In",
                          "                    Cutoff Frequency: 300 Hz",
                          "",
                          "               AGC: Out",
                          "                    AGC Release Time: optRelease(1)",
                          "                    AGC Boost Range: optGain(6)",
                          // Mono runs the AGCs linked, whatever the stored stereo choice (0).
                          "                    AGCs: optLinked(1)",
                          "%NP",
                          "",
                          "               Filter 1 Status: Filter Active",
                          "               Filter 1 Settings:",
                          "                    Mode: Lowpass",
                          "                    Cutoff Frequency: txtCutoff Hz",
                          "                    Transition Slope: txtTransSlope dB/Octave",
                          "                    Stopband Attenuation: txtAtten dB",
                          "",
                          "               Filter 2 Status: Filter Inactive",
                          "",
                          "               Equalizer Status: Equalizer Active",
                          "               Equalizer Settings:",
                          "                    Mode: Spectral Graphic",
                          "%EG1",
                          "%SA"}));
    // Only the limiter, AGC and stage 1 lowpass windows open, in the order their sections appear;
    // the equalizer section opens none.
    ASSERT_EQ(windows.opened.size(), 3u);
    EXPECT_EQ(windows.opened[0].windowClass, "LimiterSetup");
    EXPECT_EQ(windows.opened[1].windowClass, "AGCSetup");
    EXPECT_EQ(windows.opened[2].windowClass, "CtlLPF");
    EXPECT_EQ(windows.opened[2].kind, analysis::ReportSlot::General);
    EXPECT_EQ(windows.opened[2].slot, 1);
}

TEST_F(SetupReportTest, InputLevelsFromTheMainWindowAndNoAnalyserPage)
{
    // Mode 0 reads the main window's two gain boxes instead of writing the front-panel line.
    model->LevelControlMode = 0;
    model->SetupDescription = "";
    windows.main.texts["txtGain(0)"] = "-3.5";
    windows.main.texts["txtGain(1)"] = "2.0";
    const std::vector<std::string> l = splitLines(build());
    EXPECT_EQ(l[3], "          Description:");
    // An empty description gives the heading followed directly by a blank line.
    EXPECT_EQ(l[4], "");
    EXPECT_EQ(l[16], "               Input Levels: ");
    EXPECT_EQ(l[17], "                    Left: -3.5 dB");
    EXPECT_EQ(l[18], "                    Right: 2.0 dB");
    // Without the analyser page there is no %SA, so the equalizer marker ends the text and %NP
    // appears once.
    EXPECT_EQ(std::count(l.begin(), l.end(), "%NP"), 1);
    EXPECT_EQ(l.back(), "%EG1");
}

TEST(WrapDescription, Lines)
{
    struct Case {
        std::string description;
        std::vector<std::string> lines;
    };
    const std::string sixty(60, 'a');
    // A line breaks at the first blank past the 60th character and keeps that blank: 60 a's then a
    // blank puts it 61st and breaks, 59 a's put it 60th and do not; a word with no blank, like the
    // 70 z's, is never split. CR, LF and CR LF each end one line, and a break at the very end adds
    // an empty last line.
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\n", {"one", ""}},
        // Files of earlier builds hold a lone LF between lines.
        {"a\nb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"one\n", {"one", ""}},
        {sixty + " b", {sixty + " ", "b"}},
        {std::string(59, 'a') + " b", {std::string(59, 'a') + " b"}},
        {sixty + "a b", {sixty + "a ", "b"}},
        {std::string(70, 'z'), {std::string(70, 'z')}},
        {"x\r\ry", {"x", "", "y"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(analysis::WrapDescription(c.description), c.lines) << c.description;
    // Characters, not bytes: 40 e-acutes (80 bytes) and a blank do not end the line.
    std::string accents;
    for (int i = 0; i < 40; ++i)
        accents += "\xC3\xA9";
    EXPECT_EQ(analysis::WrapDescription(accents + " b"), std::vector<std::string>{accents + " b"});
}

// Each case spoils one step of a fresh setup; the report must then fail while dropping only that
// step's lines and keeping its neighbour exactly once.
TEST_F(SetupReportTest, FailingStepsDropOnlyTheirLines)
{
    struct Case {
        const char* what;
        std::function<void(SetupReportTest&)> spoil;
        std::string gone;     // a line prefix no longer there
        std::string kept;     // a line still there
    };
    // A missing limiter window keeps the model's Limiter: Out line but loses the option lines;
    // AgcMaxGain 7 has no option, where 6 reads optGain(6); NumFilters 0 drops the stage count; a
    // missing filter list drops the Mode line only.
    const Case cases[] = {
        {"missing limiter window", [](SetupReportTest& t) { t.windows.absent = {"LimiterSetup"}; },
         "                    Limiter Release Time:", "               Limiter: Out"},
        {"AGC boost index out of range", [](SetupReportTest& t) { t.model->AgcMaxGain = 7; },
         "                    AGC Boost Range:", "                    AGCs: optLinked(1)"},
        {"stage count outside the buttons", [](SetupReportTest& t) { t.model->NumFilters = 0; },
         "               Number DSP Stages:", "               Number EQ Stages: 1"},
        {"missing list", [](SetupReportTest& t) { t.windows.main.missing = {"cmbFilter(1)"}; },
         "                    Mode: Lowpass", "                    Cutoff Frequency: txtCutoff Hz"},
    };
    for (const Case& c : cases) {
        // Fresh model and windows, then SetUp again, so the previous case's spoil cannot leak in.
        model = std::make_unique<settings::ConfigModel>();
        windows = FakeWindows{};
        SetUp();
        c.spoil(*this);
        bool ok = true;
        const std::vector<std::string> l = splitLines(build(&ok));
        EXPECT_FALSE(ok) << c.what;
        // rfind at 0 tests the prefix, so any line starting with the dropped text counts.
        EXPECT_EQ(std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(c.gone, 0) == 0; }), 0)
            << c.what;
        EXPECT_EQ(std::count(l.begin(), l.end(), c.kept), 1) << c.what;
    }
}

// The links as the unit runs them: Mono has one channel and runs both linked; stereo runs the
// stored choice, which Mono kept.
TEST_F(SetupReportTest, LinksAreThoseTheUnitRuns)
{
    struct Case {
        int16_t config;
        int16_t limiterLinked, agcLinked;
        const char* limiters;
        const char* agcs;
    };
    // Mono gives optLinked(1) for both whatever is stored; each stereo mode reports the stored
    // limiter and AGC choices on their own.
    const Case cases[] = {
        {settings::cmMono, 0, 0, "optLinked(1)", "optLinked(1)"},
        {settings::cmMono, 1, 1, "optLinked(1)", "optLinked(1)"},
        {settings::cmStereoLinked, 0, 1, "optLinked(0)", "optLinked(1)"},
        {settings::cmStereoIndependent, 1, 0, "optLinked(1)", "optLinked(0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        model = std::make_unique<settings::ConfigModel>();
        windows = FakeWindows{};
        SetUp();
        model->ChannelConfig = c.config;
        model->LimiterLinked = c.limiterLinked;
        model->AgcLinked = c.agcLinked;
        const std::vector<std::string> l = splitLines(build());
        EXPECT_EQ(std::count(l.begin(), l.end(), std::string("                    Limiters: ") + c.limiters), 1);
        EXPECT_EQ(std::count(l.begin(), l.end(), std::string("                    AGCs: ") + c.agcs), 1);
        // The Mono cases store 0 yet report linked; the stored values must still be as set after
        // the build.
        EXPECT_EQ(model->LimiterLinked, c.limiterLinked) << "the report changes nothing";
        EXPECT_EQ(model->AgcLinked, c.agcLinked);
    }
}

TEST_F(SetupReportTest, AFailingStageSectionIsToldOnceAndTheReportGoesOn)
{
    // Without the lowpass window the stage section fails; the report writes one stderr line naming
    // the window, drops the lines read from it and keeps the Mode line, which comes from the main
    // window's list.
    windows.absent = {"CtlLPF"};
    testing::internal::CaptureStderr();
    bool ok = false;
    const std::vector<std::string> l = splitLines(build(&ok));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ok) << "a stage section's result does not fail the report";
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find("CtlLPF"), std::string::npos) << told;
    const auto cutoffLine = [](const std::string& s) {
        return s.find("Cutoff Frequency: txtCutoff") != std::string::npos;
    };
    EXPECT_EQ(std::count_if(l.begin(), l.end(), cutoffLine), 0);
    EXPECT_EQ(std::count(l.begin(), l.end(), "                    Mode: Lowpass"), 1);
    // The equalizer marker still ends the text, so the stages after the failed one are written.
    EXPECT_EQ(l.back(), "%EG1") << "the stages after it are there";
}

TEST_F(SetupReportTest, DescriptionLinesTypedOnSeveralLines)
{
    struct Case {
        const char* what;
        std::string description;
    };
    const Case cases[] = {
        {"CR LF, as the dialogs store a typed break", "Bench A\r\nMic 2"},
        {"a lone LF, as earlier builds stored it", "Bench A\nMic 2"},
    };
    // Both break forms must give the same two indented lines, then the blank line that closes the
    // description.
    for (const Case& c : cases) {
        model->SetupDescription = c.description;
        const std::vector<std::string> l = splitLines(build());
        ASSERT_GE(l.size(), 6u);
        EXPECT_EQ(l[3], "          Description:") << c.what;
        EXPECT_EQ(l[4], "               Bench A") << c.what;
        EXPECT_EQ(l[5], "               Mic 2") << c.what;
        EXPECT_EQ(l[6], "") << c.what;
    }
}

} // namespace
} // namespace reporttest
