// The report of the running program: sections read from hidden windows equal what the windows
// show when the user opens them, and a report changes nothing and sends nothing.
#include "report/fake_windows.h"
#include "report/report_fixture.h"

#include "analysis/report/stage_sections.h"
#include "analysis/report/widget_reader.h"
#include "main/config_windows.h"

namespace reporttest {
namespace {

using master::StageKind;

// A stage kind paired with one type code of that kind; the tests place it in stage 1 and open that
// type's config window.
struct Slot {
    StageKind kind;
    int16_t type;
};

// The types whose windows the program has.
std::vector<Slot> builtTypes()
{
    // Tries each code from 0 up to the given last one and keeps those for which NewConfigWindow
    // gives a true or non-null result, so General 0..16, Broadband 0..2 and Equalizer 0..3 are the
    // candidates and unbuilt codes are skipped.
    std::vector<Slot> found;
    auto add = [&](StageKind kind, int16_t last) {
        for (int16_t t = 0; t <= last; ++t)
            if (master::NewConfigWindow(kind, t))
                found.push_back({kind, t});
    };
    add(StageKind::General, 16);
    add(StageKind::Broadband, 2);
    add(StageKind::Equalizer, 3);
    return found;
}

// A section as the report writes it from a window the user has open; built is False when a
// control it reads is missing or cannot be read.
std::string sectionOf(panels::ConfigWindow& shown, StageKind kind, int16_t type, bool& built)
{
    // Serves the section builder's window requests from the one window the user has open: Main and
    // every Open read that same widget tree whatever class name, slot or index is asked for, and
    // the analyser counts as not shown.
    struct OpenWindow : analysis::ReportWindows {
        analysis::WidgetReader reader;
        explicit OpenWindow(QWidget& w) : reader(w) {}
        analysis::ControlReader& Main() override { return reader; }
        std::unique_ptr<analysis::ControlReader> Open(const std::string&, analysis::ReportSlot, int) override
        {
            // Each Open hands out a fresh reader copied from reader, so the builder can release it
            // without touching Main.
            return std::make_unique<analysis::WidgetReader>(reader);
        }
        bool AnalyserShown() override { return false; }
    } windows(shown);
    std::string text;
    const settings::ConfigModel& m = settings::Model();
    // Stays false for a kind the switch does not name.
    built = false;
    switch (kind) {
    // Slot 1 is the stage setStage fills, and the indent of 20 matches the stage lines of the
    // whole report, so this text can be searched for there verbatim.
    case StageKind::General: built = analysis::AppendFilterSettings(text, 1, type, 20, m, windows); break;
    case StageKind::Broadband: built = analysis::AppendBroadbandSettings(text, 1, type, 20, m, windows); break;
    case StageKind::Equalizer: built = analysis::AppendEqualizerSettings(text, 1, type, 20, m, windows); break;
    }
    return text;
}

class ReportProgramTest : public ReportFixture {
protected:
    // Writes the type and an active flag into stage 1 of the array for the slot's kind, then
    // showModel puts the model on the windows so the config button opens that type's window.
    void setStage(Slot s)
    {
        settings::ConfigModel& m = settings::Model();
        switch (s.kind) {
        case StageKind::General:
            m.StageType[1] = s.type;
            m.StageActive[1] = 1;
            break;
        case StageKind::Broadband:
            m.BbType[1] = s.type;
            m.BbActive[1] = 1;
            break;
        case StageKind::Equalizer:
            m.EqType[1] = s.type;
            m.EqActive[1] = 1;
            break;
        }
        showModel();
    }
    // Stage 1's config button for the kind; General, like any kind the switch does not name, falls
    // through to the filter button.
    common::GraphicButton* configButton(StageKind kind)
    {
        switch (kind) {
        case StageKind::Broadband: return window->btnBroadbandConfig[1];
        case StageKind::Equalizer: return window->btnEqConfig[1];
        case StageKind::General: break;
        }
        return window->btnFilterConfig[1];
    }
};

TEST_F(ReportProgramTest, SectionsReadAsTheOpenedWindowShowsThem)
{
    startWithWindows(false);
    settings::ConfigModel& m = settings::Model();
    // Values away from an empty model in stage 1, so the read settings are not all defaults: a
    // zero notch frequency at notch index 3 and a gain of 12 at band index 4.
    m.NumFilters = 2;
    m.LpfCutoff[1] = 1200;
    m.NotchFreq[1] = 700;
    m.MNotchFreq(1, 3) = 0;
    m.GraphicGains(1, 4) = 12;
    for (const Slot& s : builtTypes()) {
        setStage(s);
        bool reported = false;
        // The whole report, built from hidden windows; reported receives its result.
        const std::string text = report(&reported);
        EXPECT_TRUE(reported) << static_cast<int>(s.kind) << "/" << s.type;
        std::string seen;
        bool built = false;
        // Opens the stage's window through its button as a user would, and builds the same section
        // from it while it is open.
        whileOpen(configButton(s.kind), [&](panels::ConfigWindow& cw) { seen = sectionOf(cw, s.kind, s.type, built); });
        EXPECT_TRUE(built) << static_cast<int>(s.kind) << "/" << s.type << ": a control the section reads is missing";
        ASSERT_FALSE(seen.empty());
        // The section read from the shown window must appear unchanged inside the report, so
        // hidden reads give the lines the user would see.
        EXPECT_NE(text.find(seen), std::string::npos) << static_cast<int>(s.kind) << "/" << s.type << "\n" << seen;
    }
}

// The check above fails when a control it reads is missing.
TEST_F(ReportProgramTest, ASectionMissingAControlIsNotBuilt)
{
    startWithWindows(false);
    setStage({StageKind::General, settings::ftLowpass});
    bool built = true;
    std::string seen;
    whileOpen(configButton(StageKind::General), [&](panels::ConfigWindow& cw) {
        // Removes the transition slope control while the window is open, so reading it fails.
        delete cw.findChild<QWidget*>("txtTransSlope");
        seen = sectionOf(cw, StageKind::General, settings::ftLowpass, built);
    });
    // Only the missing control's line drops: the cutoff line is still written, yet built turns
    // false.
    EXPECT_FALSE(built);
    EXPECT_EQ(seen.find("Transition Slope"), std::string::npos);
    EXPECT_NE(seen.find("Cutoff Frequency"), std::string::npos);
}

TEST_F(ReportProgramTest, AReportChangesNothingAndSendsNothing)
{
    startWithWindows(true);
    settle();
    settings::ConfigModel& m = settings::Model();
    m.NumFilters = 6;
    // The windows whose loads write most: the measuring and adaptive ones take the analyser over
    // or mark their stage, the others store every value back.
    int stage = 1;
    // Codes go in list order into stages 1 to 6, stage advancing only when a code is built; if all
    // eight build, 11, 1, 0, 8, 14 and 13 fill the six stages and 2 and 16 are left out.
    for (int16_t type : {11, 1, 0, 8, 14, 13, 2, 16})
        if (master::NewConfigWindow(StageKind::General, type) && stage <= 6) {
            m.StageType[stage] = type;
            m.StageActive[stage++] = 1;
        }
    m.SpecSettings.averagerMode = settings::avgPeakHold;
    // Falls back to the noise equalizer type when the ASIF window is not built.
    m.BbType[1] = master::NewConfigWindow(StageKind::Broadband, settings::bbAsif) ? settings::bbAsif : settings::bbNoiseEq;
    m.BbActive[1] = 1;
    m.EqType[1] = settings::eqDualParametric;
    m.EqActive[1] = 1;
    showModel();
    settle();
    // Selections set away from stage 1, so a report that moved them would show in the checks
    // below.
    master::State().CurrentStage = 4;
    master::State().CurrentEq = 2;
    master::State().CurrentBroadband = 2;
    // Snapshots taken before the report: model and device state by copy, the selections, display
    // mode, refresh countdown and trace range by value.
    const auto model = std::make_unique<settings::ConfigModel>(settings::Model());
    const auto device = std::make_unique<config::DeviceState>(config::Device());
    const master::MasterState state = master::State();
    const int16_t countdown = config::RefreshCountdown();
    const int16_t traceRange = device::Status().AsifTraceRange;

    const std::string text = report();
    EXPECT_NE(text.find("Mode: Dual Parametric"), std::string::npos);
    // When the spectral inverse window is built its section is expected in stage 1, marked with
    // %SI and the stage number.
    if (master::NewConfigWindow(StageKind::General, settings::ftSpectralInverse))
        EXPECT_NE(text.find("\r\n%SI1\r\n"), std::string::npos);
    EXPECT_TRUE(settings::Model() == *model);
    EXPECT_TRUE(config::Device() == *device);
    EXPECT_EQ(master::State().CurrentStage, state.CurrentStage);
    EXPECT_EQ(master::State().CurrentEq, state.CurrentEq);
    EXPECT_EQ(master::State().CurrentBroadband, state.CurrentBroadband);
    EXPECT_EQ(master::State().DisplayMode, state.DisplayMode);
    EXPECT_EQ(config::RefreshCountdown(), countdown);
    EXPECT_EQ(device::Status().AsifTraceRange, traceRange);
    // Nothing may have been sent while the report was built.
    EXPECT_TRUE(received().empty());
    // The next tick is the usual poll, not a send of changes.
    tick();
    // rfind from position 0 matches P only at the start of a frame.
    for (const std::string& frame : received())
        EXPECT_EQ(frame.rfind("P", 0), std::string::npos) << frame;
}

} // namespace
} // namespace reporttest
