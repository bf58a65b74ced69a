/*
 * Appends the settings lines of one general, broadband or equaliser stage. Each Append function
 * makes a Section, which opens the hidden window chosen by the stage type and then writes lines
 * for that type. Some lines come straight from the model. Others are read from the window's
 * controls, each in its own guarded step, so a failed read drops only that line. Graph types end
 * with a placeholder line such as "%CO3". finish() unloads the window and returns steps_.ok(),
 * which is the function's result.
 */
#include "analysis/report/stage_sections.h"

#include "analysis/printing/print_steps.h"
#include "common/number_text.h"
#include "common/strings.h"
#include "settings/config_model.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace analysis {

namespace {

constexpr int16_t SubIndent = 5;  // sub-lines lie 5 blanks deeper than the section

// A distinct type lets Section::line tell a window that never opened apart from other read errors.
struct WindowNotLoaded : ReportReadError {
    WindowNotLoaded() : ReportReadError("window not loaded") {}
};

// One section: its lines, its hidden window and its guarded steps.
class Section {
public:
    Section(std::string& report, int16_t indent, ReportWindows& windows)
        : report_(report), indent_(indent), windows_(windows)
    {
    }

    // The open is a step of its own. If it fails, window_ stays null, and every later read throws
    // WindowNotLoaded.
    void open(const char* windowClass, ReportSlot kind, int slot)
    {
        steps_(windowClass, [&] { window_ = windows_.Open(windowClass, kind, slot); });
    }
    ControlReader& window()
    {
        if (!window_)
            throw WindowNotLoaded();
        return *window_;
    }
    std::string text(const std::string& name) { return window().Text(name); }
    // Reads the caption of button name(index) after the range check. Out-of-range indexes throw
    // ReportReadError and are not caught quietly.
    std::string option(const char* name, long index, long lo, long hi)
    {
        return OptionCaption(window(), name, index, lo, hi);
    }

    // The line that make() gives, at the section indent plus extra; dropped when make() fails.
    // A window that did not open was reported once, by its own step: its lines go quietly.
    void line(const char* name, const std::function<std::string()>& make, int16_t extra = 0)
    {
        // Only WindowNotLoaded is caught here; fail() marks the step failed. Any other
        // ReportReadError leaves make() and is handled by steps_.
        steps_(name, [&] {
            try {
                common::AppendIndentedLine(make(), report_, static_cast<int16_t>(indent_ + extra));
            } catch (const WindowNotLoaded&) {
                steps_.fail();
            }
        });
    }
    // fixed() is for lines built from the model or from literal text. It reads no window, so it
    // runs outside any step and cannot be dropped.
    void fixed(const std::string& text, int16_t extra = 0)
    {
        common::AppendIndentedLine(text, report_, static_cast<int16_t>(indent_ + extra));
    }
    // Blank lines and placeholders are written at indent 0. The report walk only recognises a
    // placeholder when it is a whole line, so an indented "%CO3" would print as text.
    void empty() { common::AppendIndentedLine("", report_, 0); }
    void placeholder(const char* tag, int n) { common::AppendIndentedLine(tag + common::formatInteger(n), report_, 0); }
    void noData()
    {
        fixed("No Data Available.");
    }
    // Unloads the window (the slot index goes back with it) and gives the result.
    bool finish()
    {
        // Resetting here unloads the hidden window before the result is returned, instead of when
        // the Section is destroyed. By the reader's contract, this also restores the slot index.
        window_.reset();
        return steps_.ok();
    }

private:
    std::string& report_;
    int16_t indent_;
    ReportWindows& windows_;
    std::unique_ptr<ControlReader> window_;
    PrintSteps steps_;
};

// Lowercases ASCII letters only; every other byte passes through unchanged.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

std::string number(long value) { return common::formatInteger(value); }

// ---- general stages ----

struct FixedLine {
    const char* label;
    const char* control;
    const char* unit;
};

// Each entry reads its control and writes label + text + unit as its own step, named by the
// control.
void fixedLines(Section& s, std::initializer_list<FixedLine> lines)
{
    for (const FixedLine& l : lines)
        s.line(l.control, [&] { return l.label + s.text(l.control) + l.unit; });
}

void adaptiveSection(Section& s, const settings::ConfigModel& m, int16_t stage, bool canceller)
{
    // The size line needs both txtTaps and txtTapsTime to read; if either throws, the whole line
    // is dropped.
    s.line("txtTaps", [&] { return "Filter Size: " + s.text("txtTaps") + " taps (" + s.text("txtTapsTime") + " milliseconds)"; });
    if (canceller)
        s.line("DelayChan", [&] { return "DelayChannel: " + s.option("DelayChan", m.RcDelayChannel[stage] & 1, 0, 1); });
    s.line("txtPredSpan", [&] {
        return (canceller ? "Delay: " : "Prediction Span: ") + s.text("txtPredSpan") + " samples (" +
               s.text("txtPredSpanTime") + " milliseconds)";
    });
    s.line("txtAdapt", [&] { return "Adapt Rate: Mu = " + s.text("txtAdapt") + " x 2^-14"; });
    // Each per-stage value below comes from either the canceller's arrays or the single-channel
    // arrays, indexed by the same stage number.
    const int16_t normalize = canceller ? m.RcAutoNormalize[stage] : m.OneChAutoNormalize[stage];
    s.fixed(std::string("Adapt Mode: ") + (normalize == 1 ? "Auto Normalize" : "Fixed"));
    s.line("AdaptSelect", [&] {
        // The canceller's adapt condition accepts buttons 0..6 and the single-channel one 0..4. A
        // stored value beyond that drops the line.
        return "Filter Adapts: " + (canceller ? s.option("AdaptSelect", m.RcAdaptCondition[stage], 0, 6)
                                              : s.option("AdaptSelect", m.OneChAdaptCondition[stage], 0, 4));
    });
    // The threshold is printed from the model as a whole number with no blank before "dB", for
    // example "Threshold: -20dB" for -20.
    s.fixed("Threshold: " + number(canceller ? m.RcThreshold[stage] : m.OneChThreshold[stage]) + "dB");
    s.line("ProcessOutput", [&] {
        return "Processor Output: " +
               s.option("ProcessOutput", canceller ? m.RcProcOutput[stage] : m.OneChProcOutput[stage], 0, 1);
    });
    s.fixed(std::string("Adapt/Freeze: ") + (m.StageAdapt[stage] != 0 ? "Adapt" : "Freeze"));
    // Stage 2 gives "%CO2", which the report walk turns into a Graph item with tag "%CO" and
    // number 2.
    s.placeholder("%CO", stage);
}

void edgeSection(Section& s)
{
    fixedLines(s, {{"Lower Cutoff Frequency: ", "txtLoCutoff", " Hz"}, {"Upper Cutoff Frequency: ", "txtHiCutoff", " Hz"}});
    s.fixed("Transition Slope: ");
    // The two slope lines sit 5 blanks deeper, under the fixed "Transition Slope: " heading.
    s.line("txtLoTransSlope", [&] { return "Lower: " + s.text("txtLoTransSlope") + " dB/Octave"; }, SubIndent);
    s.line("txtHiTransSlope", [&] { return "Upper: " + s.text("txtHiTransSlope") + " dB/Octave"; }, SubIndent);
    fixedLines(s, {{"Stopband Attenuation: ", "txtAtten", " dB"}});
}

void multiBandSection(Section& s, const std::string& word)
{
    // There are sixteen bands, k = 0..15, reading txtFreq(k) and txtWidth(k). Captions count from
    // 1, so k = 0 gives "Notch 1 Frequency". Every band's steps share the names "txtFreq" and
    // "txtWidth".
    for (int k = 0; k <= 15; ++k) {
        const std::string band = word + number(k + 1);
        s.line("txtFreq", [&] { return band + " Frequency: " + s.text(ArrayName("txtFreq", k)) + " Hz"; });
        s.line("txtWidth", [&] { return band + " Width: " + s.text(ArrayName("txtWidth", k)) + " Hz"; });
    }
    s.line("txtAtten", [&] { return "Attenuation: " + s.text("txtAtten"); });
}

void spectralInverseSection(Section& s, const settings::ConfigModel& m, int16_t stage)
{
    // A stored SifMode outside 0..1 throws in the range check and drops this line.
    s.line("ModeSelect", [&] { return "Filter Operation: " + s.option("ModeSelect", m.SifMode[stage], 0, 1); });
    fixedLines(s, {{"Filter Amount: ", "txtRange", " %"}, {"Filter Output Gain: ", "txtFilterGain", " dB"}});
    // Each attack line's label comes from its frame's own caption, so both the frame and the text
    // box must read for the line to appear.
    s.line("txtLoAttack", [&] { return s.text("fraLoAttack") + ": " + s.text("txtLoAttack") + " Hz"; });
    s.line("txtHiAttack", [&] { return s.text("fraHiAttack") + ": " + s.text("txtHiAttack") + " Hz"; });
    s.line("ROSSelect", [&] { return "Output Shape: " + s.option("ROSSelect", m.SifShape[stage], 0, 3); });
    s.empty();
    s.placeholder("%SI", stage);
}

void bandGainSection(Section& s)
{
    s.fixed("Slider Settings:");
    // There are twenty sliders, k = 0..19. Each frequency caption is lowercased, so a caption "1K"
    // gives "1kHz Band Gain: ...".
    for (int k = 0; k <= 19; ++k)
        s.line("Frequency", [&] {
            return lowerCase(s.text(ArrayName("Frequency", k))) + "Hz Band Gain: " + s.text(ArrayName("Gain", k)) + "dB";
        }, SubIndent);
}

// Substages of the tri- and dual parametric windows; active(j) tells whether substage j is on.
void parametricSection(Section& s, int substages, const std::function<int16_t(int)>& active)
{
    // Substages are numbered from 1 in the text and from 0 in the control arrays, so j = 0 reads
    // CenterText(0) under "Substage 1:".
    for (int j = 0; j < substages; ++j) {
        s.fixed("Substage " + number(j + 1) + ":");
        s.line("CenterText", [&] { return "Center Frequency: " + s.text(ArrayName("CenterText", j)) + "Hz"; }, SubIndent);
        s.line("RatioText", [&] { return "Width: " + s.text(ArrayName("RatioText", j)) + "Hz"; }, SubIndent);
        s.line("BoostText", [&] { return "Boost/Cut: " + s.text(ArrayName("BoostText", j)) + "dB"; }, SubIndent);
        // Only -1 counts as active. Any other value, 1 included, prints Inactive.
        s.line("active", [&] { return std::string("Active/Inactive: ") + (active(j) == -1 ? "Active" : "Inactive"); },
               SubIndent);
        s.empty();
    }
}

void compressorSection(Section& s)
{
    // All six values are read as window text. Only the thresholds and times get units, and the
    // release label has no colon.
    fixedLines(s, {{"Expansion Ratio: ", "txtExpRatio", ""},
                   {"Compression Ratio: ", "txtCompRatio", ""},
                   {"Limit Threshold: ", "txtLimitThresh", " dB"},
                   {"Compression Threshold: ", "txtCompThresh", " dB"},
                   {"Attack Time: ", "txtAttack", " ms"},
                   {"Release Time ", "txtRelease", " ms"}});
}

// The window class of each general type; none for the hi-res graphic (its graph needs no window).
const char* const GeneralWindows[17] = {"Ctl2CH",   "Ctl1CH",  "CtlLPF",  "CtlHPF",  "CtlBPF", "CtlBSF",
                                        "CtlComb",  "CtlNotch", "CtlMNotch", "CtlSlot", "CtlMSlot", "CtlSIF",
                                        nullptr,    "Ctl20Ban", "CtlParEq", "CtlSpcht", "CtlLCE"};

} // namespace

bool AppendFilterSettings(std::string& report, int16_t stage, int16_t type, int16_t indent,
                          const settings::ConfigModel& m, ReportWindows& windows)
{
    using namespace settings;
    Section s(report, indent, windows);
    // A window opens only for a type in 0..16 whose table entry is not null. Otherwise window_
    // stays null and the case below reads no controls.
    if (type >= 0 && type <= 16 && GeneralWindows[type])
        s.open(GeneralWindows[type], ReportSlot::General, stage);
    switch (type) {
    case ftRefCanceller: adaptiveSection(s, m, stage, true); break;
    case ftOneChAdaptive: adaptiveSection(s, m, stage, false); break;
    case ftLowpass:
    case ftHighpass:
        fixedLines(s, {{"Cutoff Frequency: ", "txtCutoff", " Hz"},
                       {"Transition Slope: ", "txtTransSlope", " dB/Octave"},
                       {"Stopband Attenuation: ", "txtAtten", " dB"}});
        break;
    case ftBandpass:
    case ftBandstop: edgeSection(s); break;
    case ftComb:
    case ftInverseComb: {
        // Comb and inverse comb read the same controls; only the labels differ.
        const bool comb = type == ftComb;
        fixedLines(s, {{comb ? "Comb Frequency: " : "Pitch Frequency: ", "txtFreq", " Hz"},
                       {comb ? "Notch Depth: " : "Pitch Attenuation: ", "txtDepth", " dB"},
                       {comb ? "Notch Limit: " : "Pitch Limit: ", "txtLimit", " Hz"}});
        s.line("optHarmonic", [&] {
            return std::string(comb ? "Notch Harmonics: " : "Pitch Harmonics: ") +
                   s.option("optHarmonic", m.CombHarmonics[stage], 0, 2);
        });
        break;
    }
    case ftNotch:
        fixedLines(s, {{"Notch Frequency: ", "txtFreq", " Hz"}, {"Notch Width: ", "txtWidth", " Hz"},
                       {"Notch Depth: ", "txtAtten", " dB"}});
        break;
    case ftSlot:
        fixedLines(s, {{"Slot Frequency: ", "txtFreq", " Hz"}, {"Slot Width: ", "txtWidth", " Hz"},
                       {"Stopband Attenuation: ", "txtAtten", " dB"}});
        break;
    case ftMultipleNotch: multiBandSection(s, "Notch "); break;
    case ftMultipleSlot: multiBandSection(s, "Slot "); break;
    case ftSpectralInverse: spectralInverseSection(s, m, stage); break;
    // This type opens no window. Its section is a blank line and the "%SG" placeholder.
    case ftHiResGraphic:
        s.empty();
        s.placeholder("%SG", stage);
        break;
    case ftGraphic20Band: bandGainSection(s); break;
    case ftTriParametric:
        // Whether each of the three substages is active comes from the model through TriParActive,
        // not from the window.
        parametricSection(s, 3, [&](int j) { return m.TriParActive(stage, j); });
        break;
    case ftCompressorExpander: compressorSection(s); break;
    // A type with no case gets the no-data line. If a window was opened for it, finish() still
    // unloads it.
    default:
        s.noData();
        s.empty();
        break;
    }
    return s.finish();
}

bool AppendBroadbandSettings(std::string& report, int16_t slot, int16_t type, int16_t indent,
                             const settings::ConfigModel& m, ReportWindows& windows)
{
    using namespace settings;
    Section s(report, indent, windows);
    // This tail is shared by the noise reducer and the noise EQ. A btnActive Value of 0 reads
    // Inactive, and any other value reads Active.
    auto smoothingAndGain = [&] {
        s.line("btnActive", [&] {
            return std::string("Noise Smoothing: ") + (s.window().Value("btnActive") == 0 ? "Inactive" : "Active");
        });
        s.line("txtFilterGain", [&] { return "Output Gain: " + s.text("txtFilterGain"); });
    };
    switch (type) {
    case bbNoiseReducer:
        s.open("CtlNoiseReducer", ReportSlot::Broadband, slot);
        s.line("txtAtten", [&] { return "Master Attenuation: " + s.text("txtAtten"); });
        smoothingAndGain();
        break;
    case bbNoiseEq:
        s.open("CtlNoiseEq", ReportSlot::Broadband, slot);
        s.fixed("Slider Settings:");
        for (int k = 0; k <= 19; ++k)
            s.line("lblFreq", [&] {
                return s.text(ArrayName("lblFreq", k)) + " Hz Band Reduction: " + s.text(ArrayName("lblGain", k)) + "%";
            }, SubIndent);
        s.empty();
        smoothingAndGain();
        break;
    case bbAsif: {
        s.open("CtlASIF", ReportSlot::Broadband, slot);
        // The ASIF settings are taken from the model by slot. They pick the option buttons and the
        // fixed adapting/frozen line.
        const AsifSettings& r = m.Asif[slot];
        // operation is stored from 1, while buttons count from 0. For example, operation 2 reads
        // optMode(1), and 0 or 3 fall outside 0..1 and drop the line.
        s.line("optMode", [&] { return "Filter Operation:" + s.option("optMode", long{r.operation} - 1, 0, 1); });
        s.fixed(std::string("Filter is ") + (r.adaptOn == 1 ? "Adapting" : "Frozen"));
        s.line("optCurve", [&] { return "Output Shape: " + s.option("optCurve", r.outputShape, 0, 3); });
        s.line("txtLoAttack", [&] { return s.text("fraLoAttack") + ": " + s.text("txtLoAttack"); });
        s.line("txtHiAttack", [&] { return s.text("fraHiAttack") + ": " + s.text("txtHiAttack"); });
        s.line("txtRange", [&] { return "Filter Amount: " + s.text("txtRange"); });
        s.line("chkAutoGain", [&] {
            // When auto gain is ticked, the gain box is not read at all.
            return s.window().Value("chkAutoGain") == 1 ? std::string("Auto Gain Enabled")
                                                        : "Output Gain: " + s.text("txtFilterGain");
        });
        s.empty();
        s.placeholder("%AS", slot);
        break;
    }
    default: s.noData(); break;
    }
    // Every broadband section, the no-data case included, ends with this blank line.
    s.empty();
    return s.finish();
}

bool AppendEqualizerSettings(std::string& report, int16_t slot, int16_t type, int16_t indent,
                             const settings::ConfigModel& m, ReportWindows& windows)
{
    using namespace settings;
    Section s(report, indent, windows);
    switch (type) {
    case eqGraphic20Band:
        s.open("CtlEq", ReportSlot::Equaliser, slot);
        bandGainSection(s);
        s.empty();
        break;
    // The spectral graphic opens no window and writes only the "%EG" placeholder, with no blank
    // line after it.
    case eqSpectralGraphic: s.placeholder("%EG", slot); break;
    case eqDualParametric:
        s.open("CtPar2Eq", ReportSlot::Equaliser, slot);
        // Dual-parametric state is read from the model's block array at slot + 8, so equaliser
        // slot 1 reads block 9.
        parametricSection(s, 2, [&](int j) { return m.BlockParActive(slot + 8, j); });
        break;
    case eqCompressorExpander:
        s.open("CtlLCE_EQ", ReportSlot::Equaliser, slot);
        compressorSection(s);
        s.empty();
        break;
    default:
        s.noData();
        s.empty();
        break;
    }
    // The equaliser window, if one was opened, is unloaded here, and the result covers the open
    // step and every line step.
    return s.finish();
}

} // namespace analysis
