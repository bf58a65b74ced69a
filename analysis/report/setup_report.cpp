/*
 * Builds the setup report text through a Builder that appends indented lines to the caller's
 * string. Values are read from the main window's controls or from hidden setup windows, or taken
 * straight from the config model. Each read that can throw runs as a named step of steps_. build()
 * returns steps_.ok(), which covers the builder's own steps. Stage settings come from the
 * stage_sections functions, whose results stage() does not keep, and placeholder lines mark where
 * the printed report breaks the page or draws a graph.
 */
#include "analysis/report/setup_report.h"

#include "analysis/printing/print_graph.h"
#include "analysis/report/stage_sections.h"
#include "analysis/printing/print_steps.h"
#include "common/number_text.h"
#include "common/strings.h"
#include "config/routing.h"
#include "settings/config_model.h"

namespace analysis {

namespace {

// Indents are counted in blanks: headings at 10, items at 15 and their sub-items at 20.
constexpr int16_t HeadingIndent = 10;
constexpr int16_t ItemIndent = 15;
constexpr int16_t SubItemIndent = 20;

class Builder {
public:
    Builder(std::string& report, const ReportContext& context, ReportWindows& windows)
        : report_(report), c_(context), m_(context.model), windows_(windows)
    {
    }

    bool build()
    {
        // The order is the report's order. The "%NP" after the output section starts the stages on
        // a new printed page, and the analyser placeholder comes last.
        opening();
        systemSettings();
        inputSection();
        outputSection();
        add("%NP", 0);
        stages();
        steps_("analyser", [&] {
            // The analyser graph is asked for only while the analyser window is shown.
            if (windows_.AnalyserShown())
                add("%SA", 0);
        });
        return steps_.ok();
    }

private:
    void add(const std::string& text, int16_t indent) { common::AppendIndentedLine(text, report_, indent); }
    void empty() { add("", 0); }
    // A line whose text may fail to read: dropped then.
    template <class F> void line(const char* name, int16_t indent, F make)
    {
        // make() is evaluated before add runs, so a read that throws leaves no partial line in the
        // report.
        steps_(name, [&] { add(make(), indent); });
    }
    ControlReader& main() { return windows_.Main(); }
    static const char* inOut(bool in) { return in ? "In" : "Out"; }

    void opening()
    {
        empty();
        add(c_.appTitle + " Master Control Version " + common::formatInteger(c_.versionMajor) + "." +
                common::formatInteger(c_.versionMinor),
            HeadingIndent);
        add("Setup Report for " + c_.date + " " + c_.time, HeadingIndent);
        add("Description:", HeadingIndent);
        for (const std::string& l : WrapDescription(m_.SetupDescription))
            add(l, ItemIndent);
        empty();
    }

    void systemSettings()
    {
        add("System Settings:", HeadingIndent);
        line("cmbBandwidth", ItemIndent, [&] { return "Bandwidth: " + main().Text("cmbBandwidth"); });
        // The rate is held in Hz and printed in kHz.
        add("Sample Frequency: " + common::formatFixed(c_.sampleRate / 1000.0, 4) + " kHz", ItemIndent);
        line("cmbConfig", ItemIndent, [&] { return "Configuration: " + main().Text("cmbConfig"); });
        // NumFilters counts stages from 1, while option buttons count from 0. For example,
        // NumFilters 3 reads optNumFilters(2). A value outside 1..6 gives an index outside 0..5,
        // which throws and drops the line.
        line("optNumFilters", ItemIndent,
             [&] { return "Number DSP Stages: " + OptionCaption(main(), "optNumFilters", m_.NumFilters - 1, 0, 5); });
        add("Number EQ Stages: 1", ItemIndent);
        add(std::string("Adaptation: ") + (m_.AdaptEnabled == 1 ? "Active" : "Inactive"), ItemIndent);
        add(std::string("Digital Channel Swap ") + (m_.ChannelSwap == 1 ? "Enabled" : "Disabled"), ItemIndent);
        add(std::string("Processor: ") + inOut(m_.ProcEnabled == 1), ItemIndent);
        empty();
    }

    void inputSection()
    {
        add("Input Processor:", HeadingIndent);
        add("Input Levels: ", ItemIndent);
        // In mode 1 the gain boxes are not read at all.
        if (m_.LevelControlMode == 1) {
            add("Front panel controls used to set input level.", SubItemIndent);
        } else {
            line("txtGain(0)", SubItemIndent, [&] { return "Left: " + main().Text("txtGain(0)") + " dB"; });
            line("txtGain(1)", SubItemIndent, [&] { return "Right: " + main().Text("txtGain(1)") + " dB"; });
        }
        add(std::string("Input HPF: ") + inOut(m_.InputHpfOn != 0), ItemIndent);
        add("Cutoff Frequency: " + common::formatInteger(m_.InputHpfCutoff) + " Hz", SubItemIndent);
        std::unique_ptr<ControlReader> limiter;
        // If the open fails, limiter stays null. Each limiter option line then throws inside its
        // own step and is dropped.
        steps_("LimiterSetup", [&] { limiter = windows_.Open("LimiterSetup", ReportSlot::None, 0); });
        add(std::string("Limiter: ") + inOut(m_.LimiterOn == 1), ItemIndent);
        // The model's stored index picks the option button. Release and threshold accept 0..3 and
        // the link choice 0..1.
        option(limiter, "Limiter Release Time: ", "optRelease", m_.LimiterRelease, 3);
        option(limiter, "Limiter Threshold: ", "optThreshold", m_.LimiterThreshold, 3);
        // What the unit runs: in Mono linked, whatever the stored stereo choice.
        option(limiter, "Limiters: ", "optLinked", config::LinkInUnit(m_.ChannelConfig, m_.LimiterLinked), 1);
        empty();
        // The DSP stages are only announced here; their lines follow the page break, written by
        // stages().
        add("DSP Processor: (follows below)", HeadingIndent);
        empty();
    }

    void outputSection()
    {
        add("Output Processor:", HeadingIndent);
        empty();
        add(std::string("Output HPF: ") + inOut(m_.OutputHpfOn != 0), ItemIndent);
        add("Cutoff Frequency: " + common::formatInteger(m_.OutputHpfCutoff) + " Hz", SubItemIndent);
        empty();
        std::unique_ptr<ControlReader> agc;
        steps_("AGCSetup", [&] { agc = windows_.Open("AGCSetup", ReportSlot::None, 0); });
        add(std::string("AGC: ") + inOut(m_.AgcOn != 0), ItemIndent);
        option(agc, "AGC Release Time: ", "optRelease", m_.AgcRelease, 3);
        option(agc, "AGC Boost Range: ", "optGain", m_.AgcMaxGain, 6);
        option(agc, "AGCs: ", "optLinked", config::LinkInUnit(m_.ChannelConfig, m_.AgcLinked), 1);
    }

    // Reads the caption of button name(index) in window, with the index in 0..hi. A window that
    // did not open throws inside the step, so its line is dropped like any failed read.
    void option(const std::unique_ptr<ControlReader>& window, const std::string& label, const char* name,
                int16_t index, long hi)
    {
        line(name, SubItemIndent, [&] {
            if (!window)
                throw ReportReadError("window not loaded");
            return label + OptionCaption(*window, name, index, 0, hi);
        });
    }

    // frame is the control array whose visibility and caption head a stage. list is the mode
    // control array read for the "Mode:" line.
    struct StageKind {
        const char* frame;
        const char* list;
        const char* what;  // "Filter", "Broadband Filter", "Equalizer"
    };

    // active: the stage's on/off state in the model, which the unit runs also while processing
    // is off and the main window's buttons are disabled.
    template <class Append> void stage(const StageKind& kind, int n, bool active, Append append)
    {
        const std::string frame = ArrayName(kind.frame, n);
        bool shown = false;
        steps_(kind.frame, [&] { shown = main().Visible(frame); });
        // A hidden frame, or one whose visibility cannot be read, writes nothing for the stage,
        // not even the blank line.
        if (!shown)
            return;
        empty();
        std::string caption;
        bool read = false;
        steps_(kind.frame, [&] {
            caption = main().Text(frame);
            read = true;
        });
        // This keeps status lines from being written with an empty caption when the frame's text
        // cannot be read.
        if (!read)
            return;
        // An inactive stage gets one status line and no settings, so it gets no graph placeholder
        // either.
        if (!active) {
            add(caption + " Status: " + kind.what + " Inactive", ItemIndent);
            return;
        }
        add(caption + " Status: " + kind.what + " Active", ItemIndent);
        add(caption + " Settings:", ItemIndent);
        line(kind.list, SubItemIndent, [&] { return "Mode: " + main().Text(ArrayName(kind.list, n)); });
        // A section that fails has written why to standard error and drops only its own lines;
        // the report goes on and is printed.
        append(static_cast<int16_t>(n));
    }

    // Stages are numbered from 1: six general, two broadband and two equaliser. The same n indexes
    // the frame arrays and the model's arrays, for example fraStage(3) with StageActive[3].
    void stages()
    {
        for (int k = 1; k <= 6; ++k)
            stage({"fraStage", "cmbFilter", "Filter"}, k, m_.StageActive[k] == 1, [&](int16_t n) {
                // The stage's stored type decides which hidden window is opened and which lines
                // are written.
                return AppendFilterSettings(report_, n, m_.StageType[n], SubItemIndent, m_, windows_);
            });
        for (int b = 1; b <= 2; ++b)
            stage({"fraBroadband", "cmbBroadband", "Broadband Filter"}, b, m_.BbActive[b] == 1, [&](int16_t n) {
                return AppendBroadbandSettings(report_, n, m_.BbType[n], SubItemIndent, m_, windows_);
            });
        for (int e = 1; e <= 2; ++e)
            stage({"fraEq", "cmbEq", "Equalizer"}, e, m_.EqActive[e] == 1, [&](int16_t n) {
                return AppendEqualizerSettings(report_, n, m_.EqType[n], SubItemIndent, m_, windows_);
            });
    }

    // report_ is the caller's string, which is appended to in place. The references are borrowed,
    // so the context and windows must outlive the builder.
    std::string& report_;
    const ReportContext& c_;
    const settings::ConfigModel& m_;
    ReportWindows& windows_;
    PrintSteps steps_;
};

} // namespace

bool BuildSetupReport(std::string& report, const ReportContext& context, ReportWindows& windows)
{
    // A fresh Builder is used for each call, so no step state carries over from an earlier report.
    return Builder(report, context, windows).build();
}

} // namespace analysis
