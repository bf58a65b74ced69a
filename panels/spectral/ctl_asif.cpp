/*
 * The ASIF window for a broadband slot. The constructor builds every control and wires its
 * handlers. LoadControls borrows the unit's analyser through an AnalyzerTakeOver and fills the
 * controls from the slot's AsifSettings record and from the amount and output gain held in the
 * block arrays. Activated points both analyser traces at the slot and starts two 100 ms timers:
 * one redraws the plot in the audio or filter view, the other updates the output meter. Slider
 * handlers write the model and call Touch; the text boxes commit through their sliders, and
 * dragging a limit marker on the plot moves the limit sliders. UnloadControls stops the timers and
 * gives the analyser back.
 */
#include "panels/spectral/ctl_asif.h"

#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/level_bar.h"
#include "config/device_shadow.h"
#include "config/device_state.h"
#include "config/kept_filters.h"
#include "config/link_senders.h"
#include "config/send_config.h"
#include "config/stage_mapping.h"
#include "device/link_state.h"
#include "device/polls.h"
#include "panels/curves/custom_curve_editors.h"
#include "panels/fixed/broadband_meter.h"
#include "panels/fixed/master_state.h"
#include "panels/fixed/param_row.h"
#include "panels/spectral/analyzer_take_over.h"
#include "panels/spectral/asif_axes.h"
#include "panels/spectral/spectral_controls.h"
#include "panels/spectral/spectrum_plot.h"
#include "panels/spectral/spectrum_plot_math.h"
#include "settings/asif_settings.h"
#include "settings/conversions.h"
#include "settings/indiv_settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <optional>

namespace panels {

namespace {

using namespace controls;

// These are OLE colour values, with red in the low byte: InputColour is yellow, OutputColour light
// blue and FilterColour light green.
constexpr common::OleColor InputColour = 0xFFFF;
constexpr common::OleColor OutputColour = 0xFF8080;
constexpr common::OleColor FilterColour = 0x80FF80;
constexpr common::OleColor Navy = 0x800000;
constexpr common::OleColor Silver = 0xC0C0C0;
constexpr common::OleColor Grey = 0x808080;
// These are the output gain words the slider spans; Q4GainToDb turns them into the slider's ends
// in dB.
constexpr int16_t GainWordMin = 1;
constexpr int16_t GainWordMax = 506;
// The rate slider spans log10 of the single-precision rates 0.0001 to 1.
const double AdaptMin = std::log10(static_cast<double>(0.0001f));
constexpr double AdaptMax = 0;
// The rate box shows four decimals.
constexpr double AdaptShown = 10000;

// Below about 0.43 the box's last decimal is wider than a key's step on the log scale: a press
// moves the rate at least to the next value the box shows, so that every press shows.
common::Slider::ArrowSteps adaptRateSteps(double logStep)
{
    return [logStep](double position, int n) {
        double next = position + n * logStep;
        const double now = std::nearbyint(std::pow(10.0, position) * AdaptShown);
        const double reached = std::nearbyint(std::pow(10.0, next) * AdaptShown);
        // Example with logStep 0.01 at rate 0.0010: 10^-2.99 is 0.00102, which the box still shows
        // as 0.0010, so the press goes to log10(0.0011) instead.
        if (n > 0 ? reached < now + n : reached > now + n)
            next = std::log10(std::max(now + n, 1.0) / AdaptShown);
        return next;
    };
}

// A marker is within the mouse's reach strictly inside three plot units.
bool withinReach(int16_t marker, float x) { return marker - 3 < x && x < marker + 3; }

void setBackColour(QWidget* w, common::OleColor colour)
{
    // A plain QWidget paints the palette's Window colour only when auto-fill is on.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, common::toQColor(colour));
    w->setPalette(p);
}

// Keeps the limit sliders from enforcing their spacing against a half-loaded pair, also when a
// recall reloads the controls.
class LimitsLoading {
public:
    // The flag is saved and restored rather than cleared, so an outer guard that had already set
    // it stays in force.
    LimitsLoading() : previous_(LoadingControls) { LoadingControls = 1; }
    ~LimitsLoading() { LoadingControls = previous_; }
    LimitsLoading(const LimitsLoading&) = delete;
    LimitsLoading& operator=(const LimitsLoading&) = delete;

private:
    int16_t previous_;
};

} // namespace

// The take-over is created here, so its filter sees the window's first show even if that show
// comes before any load.
CtlASIF::CtlASIF(QWidget* parent)
    : ConfigWindow("CtlASIF", "Adaptive Spectral Inverse Filter (ASIF)", SlotKind::Broadband, QSize(11520, 8040),
                   parent),
      takeOver_(new AnalyzerTakeOver(this))
{
    buildPlot();
    buildDisplayFrames();
    buildAdaptationFrame();
    buildOptionFrames();
    buildLimitFrames();
    buildOutputFrame();
    buildButtons();
    // The timers are only set up here; Activated starts them, UnloadControls stops them, and
    // runMemory pauses the display timer.
    tmrAsifDisp.setObjectName("tmrAsifDisp");
    tmrAsifDisp.setInterval(100);
    connect(&tmrAsifDisp, &QTimer::timeout, this, &CtlASIF::tmrAsifDisp_Timer);
    tmrBargraph.setObjectName("tmrBargraph");
    tmrBargraph.setInterval(100);
    connect(&tmrBargraph, &QTimer::timeout, this, &CtlASIF::tmrBargraph_Timer);
}

// Gives the analyser back if the window goes while it is loaded; GiveBack does nothing when
// nothing was taken.
CtlASIF::~CtlASIF() { UnloadControls(); }

void CtlASIF::buildPlot()
{
    pbxSpec = placed(new SpectrumPlot(this), "pbxSpec", twipsRect(960, 120, 6800, 2950));
    pbxSpec->setGrid(9, 7);
    pbxSpec->setMouseTracking(true);
    connect(pbxSpec, &SpectrumPlot::mouseDown, this, &CtlASIF::pbxSpec_Pressed);
    connect(pbxSpec, &SpectrumPlot::mouseMove, this, &CtlASIF::pbxSpec_MouseMove);
    connect(pbxSpec, &SpectrumPlot::mouseUp, this, &CtlASIF::pbxSpec_MouseUp);
    for (int i = 0; i <= 10; ++i) {
        // The plot is 2950 twips high, so the labels lie a tenth of that apart at 120 + i x 295,
        // each 220 high and centred on its grid line.
        lblAxes[i] = label(this, "", twipsRect(120, 120 + i * 295 - 110, 780, 220), indexed("lblAxes", i));
        lblAxes[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblAxes[i]->setWordWrap(false);
    }
    label(this, "0", twipsRect(910, 3090, 400, 240), indexed("lblFreq", 0));
    // Placeholder until UpdateMarkers writes the top frequency for the current bandwidth.
    lblBandwidth = label(this, "3234", twipsRect(6560, 3090, 800, 240), "lblBandwidth");
    lblBandwidth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(this, "Hz", twipsRect(7400, 3090, 360, 240), indexed("lblFreq", 1));
    label(this, "Marker Frequency:", twipsRect(1700, 3360, 1500, 240));
    lblMarkerFreq = label(this, "", twipsRect(3200, 3360, 1100, 240), "lblMarkerFreq");
    label(this, "Marker Value:", twipsRect(4500, 3360, 1200, 240));
    lblMarkerValue = label(this, "", twipsRect(5700, 3360, 1100, 240), "lblMarkerValue");
}

void CtlASIF::buildDisplayFrames()
{
    auto* display = new QGroupBox("Display Trace", this);
    display->setGeometry(twipsRect(7980, 120, 3420, 780));
    auto* views = new QButtonGroup(display);
    const char* viewTexts[] = {"Audio", "Filter"};
    for (int i = 0; i < 2; ++i) {
        optDisplay[i] = placed(new QRadioButton(viewTexts[i], display), indexed("optDisplay", i),
                               twipsRect(240 + i * 1560, 330, 1300, 300));
        views->addButton(optDisplay[i], i);
        // clicked fires only for the user, so LoadControls' setChecked does not run showView;
        // LoadControls calls showView itself.
        connect(optDisplay[i], &QRadioButton::clicked, this, [this, i] { showView(i); });
    }

    fraAudioTrace = placed(new QGroupBox("Audio Trace", this), "fraAudioTrace", twipsRect(7980, 1020, 3420, 900));
    pbxTraceSelect = placed(new QWidget(fraAudioTrace), "pbxTraceSelect", twipsRect(120, 300, 3180, 480));
    const char* traceTexts[] = {"Input", "Output"};
    const common::OleColor traceColours[] = {InputColour, OutputColour};
    for (int i = 0; i < 2; ++i) {
        chkTrace[i] = placed(new QCheckBox(traceTexts[i], pbxTraceSelect), indexed("chkTrace", i),
                             twipsRect(120 + i * 1560, 90, 1300, 300));
        setTextColour(chkTrace[i], traceColours[i]);
        connect(chkTrace[i], &QCheckBox::toggled, this, &CtlASIF::chkTrace_Click);
    }

    fraFilterTrace = placed(new QGroupBox("Filter Trace", this), "fraFilterTrace", twipsRect(7980, 2040, 3420, 1030));
    pbxRange = placed(new QWidget(fraFilterTrace), "pbxRange", twipsRect(120, 300, 3180, 600));
    lblRange = label(pbxRange, "Range", twipsRect(120, 150, 800, 300), "lblRange");
    cmbRange = placed(new QComboBox(pbxRange), "cmbRange", twipsRect(960, 100, 1100, 380));
    // GetRange parses the current item's text, so these strings are the dB ranges themselves;
    // LoadControls picks 100.
    cmbRange->addItems({"50", "100", "200"});
    lblRangeScale = label(pbxRange, "dB", twipsRect(2160, 150, 500, 300), "lblRangeScale");
    // Light text on the black picture.
    setTextColour(lblRange, 0xFFFFFF);
    setTextColour(lblRangeScale, 0xFFFFFF);
    // activated fires only for the user's choice, so LoadControls' setCurrentIndex does not redraw
    // the axes here.
    connect(cmbRange, &QComboBox::activated, this, [this] { SetFilterAxes(); });
}

void CtlASIF::buildAdaptationFrame()
{
    auto* f = new QGroupBox("Adaptation", this);
    f->setGeometry(twipsRect(120, 3720, 2700, 2160));
    btnAdapt = button(f, "btnAdapt", "Adapt", twipsRect(150, 330, 1150, 405), common::GraphicButton::styleToggle);
    btnClear = button(f, "btnClear", "Clear", twipsRect(1400, 330, 1150, 405));
    label(f, "Adapt Rate", twipsRect(150, 960, 1200, 300));
    txtAdapt = box(f, "txtAdapt", "0.0000", 0, twipsRect(1400, 930, 1000, 300));
    sldrAdapt = slider(f, "sldrAdapt", Qt::Horizontal, AdaptMax, 0.0001, twipsRect(150, 1440, 2400, 375));
    sldrAdapt->setPositionMin(AdaptMin);
    sldrAdapt->setKeyPageStepSize(0.01);
    // Both the arrow and the page keys go through adaptRateSteps, so each press changes the
    // four-decimal rate shown in the box.
    sldrAdapt->setArrowSteps(adaptRateSteps(sldrAdapt->KeyArrowStepSize()));
    sldrAdapt->setPageSteps(adaptRateSteps(sldrAdapt->KeyPageStepSize()));
    connect(btnAdapt, &common::GraphicButton::clicked, this, &CtlASIF::btnAdapt_Click);
    connect(btnClear, &common::GraphicButton::clicked, this, &CtlASIF::btnClear_Click);
    connect(sldrAdapt, &common::Slider::positionChanged, this, &CtlASIF::sldrAdapt_Change);
    connect(txtAdapt, &common::NumericBox::commit, this, &CtlASIF::txtAdapt_Commit);
}

void CtlASIF::buildOptionFrames()
{
    auto* operation = new QGroupBox("Filter Operation", this);
    operation->setGeometry(twipsRect(120, 6000, 2700, 1020));
    auto* modes = new QButtonGroup(operation);
    const char* modeTexts[] = {"Equalize Voice", "Attack Noise"};
    for (int i = 0; i < 2; ++i) {
        optMode[i] = placed(new QRadioButton(modeTexts[i], operation), indexed("optMode", i),
                            twipsRect(150, 300 + i * 330, 2400, 300));
        modes->addButton(optMode[i], i);
        // toggled also fires for the button turned off, hence the check; a setChecked during a
        // load reaches the handler too and writes back the value just read.
        connect(optMode[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optMode_Click(i);
        });
    }
    auto* shape = new QGroupBox("Output Shape", this);
    shape->setGeometry(twipsRect(2940, 5760, 4230, 1260));
    auto* curves = new QButtonGroup(shape);
    const char* curveTexts[] = {"Flat", "Pink", "Voice", "Custom"};
    for (int i = 0; i < 4; ++i) {
        optCurve[i] = placed(new QRadioButton(curveTexts[i], shape), indexed("optCurve", i),
                             twipsRect(150 + (i / 2) * 1400, 300 + (i % 2) * 420, 1300, 300));
        curves->addButton(optCurve[i], i);
        connect(optCurve[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optCurve_Click(i);
        });
    }
    btnEdit = button(shape, "btnEdit", "Edit", twipsRect(2850, 420, 1200, 405));
    connect(btnEdit, &common::GraphicButton::clicked, this, [this] { ShowAsifCustomCurve(this); });
}

void CtlASIF::buildLimitFrames()
{
    auto frame = [this](const char* name, const char* sliderName, const char* boxName, int top, common::Slider*& s,
                        common::NumericBox*& b) {
        // Each frame is built with the lower title; the upper one is retitled below, and
        // optMode_Click sets both titles for the mode.
        auto* f = placed(new QGroupBox("Lower Voice Limit", this), name, twipsRect(2940, top, 4230, 900));
        // The 3200 Hz top is only the starting value: LoadAsifControls replaces it with the
        // current bandwidth.
        s = slider(f, sliderName, Qt::Horizontal, 3200, 1, twipsRect(120, 360, 2900, 375));
        s->setPositionMin(1);
        s->setKeyPageStepSize(1);
        b = box(f, boxName, "0", 5, twipsRect(3120, 380, 700, 300));
        label(f, "Hz", twipsRect(3870, 400, 300, 300));
        return f;
    };
    fraLoAttack = frame("fraLoAttack", "sldrLoAttack", "txtLoAttack", 3720, sldrLoAttack, txtLoAttack);
    fraHiAttack = frame("fraHiAttack", "sldrHiAttack", "txtHiAttack", 4740, sldrHiAttack, txtHiAttack);
    fraHiAttack->setTitle("Upper Voice Limit");
    connect(sldrLoAttack, &common::Slider::positionChanged, this, &CtlASIF::sldrLoAttack_Change);
    connect(sldrHiAttack, &common::Slider::positionChanged, this, &CtlASIF::sldrHiAttack_Change);
    connect(txtLoAttack, &common::NumericBox::commit, this, [this] { txtLimit_Commit(txtLoAttack, sldrLoAttack); });
    connect(txtHiAttack, &common::NumericBox::commit, this, [this] { txtLimit_Commit(txtHiAttack, sldrHiAttack); });
}

void CtlASIF::buildOutputFrame()
{
    auto* f = new QGroupBox("Filter Output", this);
    f->setGeometry(twipsRect(7290, 3720, 4110, 3300));
    label(f, "Filter Amount", twipsRect(90, 300, 900, 480));
    txtRange = box(f, "txtRange", "100", 5, twipsRect(90, 800, 620, 300));
    label(f, "%", twipsRect(740, 830, 150, 240));
    // These sliders step by their key step for the page keys too.
    sldrRange = slider(f, "sldrRange", Qt::Vertical, 1, 0.01, twipsRect(250, 1180, 375, 2000));
    sldrRange->setKeyPageStepSize(0.01);
    // Position 0 is the full amount, at the top.
    sldrRange->setReverseScale(true);
    lblFilterGain = label(f, "Output Gain", twipsRect(1050, 300, 900, 480));
    txtFilterGain = box(f, "txtFilterGain", "0.0", 5, twipsRect(1050, 800, 620, 300));
    lblFilterGainUnit = label(f, "dB", twipsRect(1700, 830, 240, 240));
    sldrFilterGain = slider(f, "sldrFilterGain", Qt::Vertical, settings::Q4GainToDb(GainWordMax), 1,
                            twipsRect(1180, 1180, 375, 1600));
    sldrFilterGain->setPositionMin(settings::Q4GainToDb(GainWordMin));
    sldrFilterGain->setKeyPageStepSize(1);
    StepByGainWord(*sldrFilterGain, 1); // 1 dB, but at least a word where words lie further apart
    btnZeroOutputGain = button(f, "btnZeroOutputGain", "0", twipsRect(1600, 1800, 300, 300));
    chkAutoGain = placed(new QCheckBox("Auto Gain", f), "chkAutoGain", twipsRect(1000, 2880, 1300, 300));
    label(f, "Output Level", twipsRect(2500, 300, 1500, 240));
    lbOutput = AddBroadbandMeter(f, QRect(2700, 720, 300, 2000));
    connect(sldrRange, &common::Slider::positionChanged, this, &CtlASIF::sldrRange_Change);
    connect(txtRange, &common::NumericBox::commit, this, &CtlASIF::txtRange_Commit);
    connect(sldrFilterGain, &common::Slider::positionChanged, this, &CtlASIF::sldrFilterGain_Change);
    connect(txtFilterGain, &common::NumericBox::commit, this, &CtlASIF::txtFilterGain_Commit);
    // Moves the slider, whose handler stores the word for 0 dB, even under auto gain.
    connect(btnZeroOutputGain, &common::GraphicButton::clicked, this, [this] { sldrFilterGain->setPosition(0); });
    connect(chkAutoGain, &QCheckBox::toggled, this, &CtlASIF::chkAutoGain_Click);
}

void CtlASIF::buildButtons()
{
    btnStore = button(this, "btnStore", "Store", twipsRect(120, 7380, 1320, 405));
    btnRecall = button(this, "btnRecall", "Recall", twipsRect(1560, 7380, 1320, 405));
    placeButtons({8580, 7380}, {10560, 7380});
    connect(btnStore, &common::GraphicButton::clicked, this, &CtlASIF::btnStore_Click);
    connect(btnRecall, &common::GraphicButton::clicked, this, &CtlASIF::btnRecall_Click);
}

// ---- Model elements ----------------------------------------------------------------------------

settings::AsifSettings& CtlASIF::record() const { return settings::Model().Asif[slot()]; }

const device::AsifFilterTrace* CtlASIF::shownTrace() const
{
    const std::optional<device::AsifFilterTrace>& kept = device::Status().AsifTrace;
    // The status keeps one filter trace tagged with its slot; a trace of another slot counts as
    // none.
    return kept && kept->slot == slot() ? &*kept : nullptr;
}

// The amount and the output gain are entry slot + 6 of the model's per-block arrays.
int16_t& CtlASIF::amount() const { return settings::Model().BlockAtten[slot() + 6]; }

int16_t& CtlASIF::outputGain() const { return settings::Model().BlockOutputGain[slot() + 6]; }

int32_t CtlASIF::bandwidthHz() const { return currentRate().bandwidthHz; }

float CtlASIF::sampleRate() const { return currentRate().sampleRate; }

// ---- Load, activation and unload ---------------------------------------------------------------

void CtlASIF::LoadControls()
{
    // The analyser is taken before showView and the trace boxes write into its settings, so what
    // Take saves is untouched by them.
    TakeOverAnalyzer();
    cmbRange->setCurrentIndex(1);
    optDisplay[0]->setChecked(true);
    showView(0);
    chkTrace[0]->setChecked(true);
    dropMarkers();
    // Only the record's controls load under the guard; the view and trace changes above still run
    // their handlers.
    LoadingGuard loading;
    LoadAsifControls();
    // This comes last because LoadAsifControls ends on the filter axes, which the audio view would
    // otherwise keep.
    SetAudioAxes();
}

void CtlASIF::TakeOverAnalyzer()
{
    settings::AnalyzerSettings& a = takeOver_->Take();
    // Exponential averaging, a clear request, zero trace gains, both traces (traceSelect 2) and
    // the analyser running: the state the audio view draws from.
    a.averagesExp = 2;
    a.averagerMode = 1;
    a.clearAverager = 1;
    a.trace1Gain = 0;
    a.trace2Gain = 0;
    a.traceSelect = 2;
    a.run = 1;
}

void CtlASIF::LoadAsifControls()
{
    settings::AsifSettings& r = record();
    // The record is brought within the model's limits before any control reads it.
    settings::LimitAsifParams(r, settings::Model());
    // The sliders store what they show, which may be one step off the stored value after the
    // round trip through the log scale; the stored values stay as they were.
    const float rate = r.adaptRate;
    const int16_t q = amount();
    const int16_t g = outputGain();
    axisSpan = 70;
    axisTop = 0;
    btnAdapt->setValue(r.adaptOn == 1 ? 1 : 0);
    sldrAdapt->setPositionMin(AdaptMin);
    sldrAdapt->setPositionMax(AdaptMax);
    sldrAdapt->setPosition(std::log10(static_cast<double>(r.adaptRate)));
    r.adaptRate = rate;
    txtAdapt->setText(QString::fromStdString(common::formatFixed(r.adaptRate, 4)));
    optMode[r.operation - 1]->setChecked(true);
    // Example: amount 16384 gives a position of about 0.49998; any rounded amount the handler
    // stores is replaced by q on the next line.
    sldrRange->setPosition(1 - amount() / 32767.0);
    amount() = q;
    txtRange->setText(integerText(amount() / 32767.0 * 100));
    optCurve[r.outputShape]->setChecked(true);
    {
        // Setting the two positions in turn would let the first handler push the other limit
        // against a stale value; with the flag set both handlers return at once, so the texts are
        // refreshed here.
        LimitsLoading limits;
        for (common::Slider* s : {sldrLoAttack, sldrHiAttack}) {
            s->setPositionMin(1);
            // The range runs up to the current bandwidth, so a bandwidth change since the last
            // load is taken up here.
            s->setPositionMax(bandwidthHz());
        }
        sldrLoAttack->setPosition(r.lowerHz);
        sldrHiAttack->setPosition(r.upperHz);
        refreshLimitTexts();
    }
    UpdateMarkers();
    sldrFilterGain->setPositionMin(settings::Q4GainToDb(GainWordMin));
    sldrFilterGain->setPositionMax(settings::Q4GainToDb(GainWordMax));
    ShowGainWord(*sldrFilterGain, outputGain());
    outputGain() = g;
    txtFilterGain->setText(QString::fromStdString(common::formatFixed(settings::Q4GainToDb(outputGain()), 1)));
    chkAutoGain->setChecked(r.autoGain == 1);
    // Under auto gain the gain controls are greyed, but the stored word stays as it is.
    EnableOutputGainControls(r.autoGain != 1);
    // Writes this window's range into the status even for a hidden load, and sets the axes the
    // filter view starts from.
    SetFilterAxes();
}

void CtlASIF::Activated()
{
    settings::ConfigModel& m = settings::Model();
    // Example with 4 filters: slot 2 in stereo points trace 1 at source 12 and trace 2 at
    // ssBroadband2, while slot 1 points them at 9 and ssBroadband1.
    const int16_t sources[] = {BroadbandTrace1Source(slot(), m.ChannelConfig, m.NumFilters),
                               BroadbandTrace2Source(slot(), m.ChannelConfig)};
    int16_t* pointed[] = {&m.SpecSettings.trace1Source, &m.SpecSettings.trace2Source};
    // What a trace read of another source is not the stage's; a return from a dialog of the
    // window keeps the window's readings.
    for (int t = 0; t < 2; ++t) {
        if (*pointed[t] != sources[t]) {
            *pointed[t] = sources[t];
            takeOver_->TracePointed(t + 1);
        }
    }
    dropMarkers();
    // Re-arms the poll's countdown so the new sources go out with it.
    config::RefreshCountdown() = 5;
    tmrAsifDisp.start();
    tmrBargraph.start();
}

// In stereo the second slot works on the right channel, after its last general stage.
int16_t CtlASIF::BroadbandTrace1Source(int slot, int16_t channelConfig, int16_t numFilters)
{
    const bool right = slot == 2 && channelConfig != settings::cmMono;
    return static_cast<int16_t>(numFilters + (right ? 8 : 5));
}

int16_t CtlASIF::BroadbandTrace2Source(int slot, int16_t channelConfig)
{
    const bool right = slot == 2 && channelConfig != settings::cmMono;
    return right ? int16_t{settings::ssBroadband2} : int16_t{settings::ssBroadband1};
}

void CtlASIF::UnloadControls()
{
    // The timers stop before the give-back, so no tick draws once the settings are restored.
    tmrAsifDisp.stop();
    tmrBargraph.stop();
    takeOver_->GiveBack();
}

// ---- Views -------------------------------------------------------------------------------------

int16_t CtlASIF::GetRange() const { return static_cast<int16_t>(cmbRange->currentText().toShort()); }

void CtlASIF::optDisplay_Click(int index)
{
    // Loading takes the analyser first, so showView changes borrowed settings; any index other
    // than 0 is the filter view.
    if (!loaded())
        Load();
    optDisplay[index == 0 ? 0 : 1]->setChecked(true);
    showView(index);
}

void CtlASIF::showView(int index)
{
    const bool audio = index == 0;
    // Mode 3 brings the window's spectra and mode 4 is set for the filter view; the analyser runs
    // only in the audio view.
    master::State().DisplayMode = audio ? 3 : 4;
    settings::Model().SpecSettings.run = audio ? 1 : 0;
    EnableAudioTraceControls(audio);
    EnableFilterTraceControls(!audio);
    if (audio)
        SetAudioAxes();
    else
        SetFilterAxes();
    config::RefreshCountdown() = 5;
}

void CtlASIF::EnableAudioTraceControls(bool on)
{
    fraAudioTrace->setEnabled(on);
    for (QCheckBox* c : chkTrace)
        c->setVisible(on);
    setBackColour(pbxTraceSelect, on ? 0x000000 : Grey);
}

void CtlASIF::EnableFilterTraceControls(bool on)
{
    fraFilterTrace->setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(cmbRange), static_cast<QWidget*>(lblRange),
                       static_cast<QWidget*>(lblRangeScale)})
        w->setVisible(on);
    setBackColour(pbxRange, on ? 0x000000 : Grey);
}

void CtlASIF::SetAudioAxes() { showAxes(-70, 0, 70); }

void CtlASIF::SetFilterAxes()
{
    const int16_t range = GetRange();
    device::Status().AsifTraceRange = range;
    // Without a trace the axis stands where a first start puts it, as for a peak of 0 dB.
    const device::AsifFilterTrace* trace = shownTrace();
    const float top = GetPeakFilterTraceValue(trace ? trace->peak : 0.0f, range);
    // With range 100 and no trace, the axis runs from -85 to 15 dB.
    showAxes(top - range, top, range);
}

void CtlASIF::showAxes(float bottom, float top, float span)
{
    const std::array<std::string, 11> texts = LabelAxes(bottom, top);
    for (int i = 0; i <= 10; ++i)
        lblAxes[i]->setText(QString::fromStdString(texts[i]));
    // Ten plot units per dB, the scale that ScaleFilterTrace and the mouse readout both assume.
    pbxSpec->setPlotHeight(static_cast<int16_t>(span * 10));
    axisSpan = span;
    axisTop = top;
}

void CtlASIF::chkTrace_Click()
{
    const bool input = chkTrace[0]->isChecked();
    const bool output = chkTrace[1]->isChecked();
    if (!input && !output) {
        // Unchecking the last box checks Input again; that setChecked re-enters this handler,
        // which writes traceSelect, so the return skips nothing.
        chkTrace[0]->setChecked(true);
        return;
    }
    // 2 means both traces, 1 input only and 0 output only.
    settings::Model().SpecSettings.traceSelect = input && output ? 2 : input ? 1 : 0;
}

// ---- Display -----------------------------------------------------------------------------------

void CtlASIF::tmrAsifDisp_Timer()
{
    // Nothing is drawn while the window is hidden or minimized, though the timer keeps running.
    if (!isVisible() || isMinimized())
        return;
    if (optDisplay[1]->isChecked())
        AdjustAsifDataGraph();
    DisplaySpectrum();
}

void CtlASIF::AdjustAsifDataGraph()
{
    const device::AsifFilterTrace* trace = shownTrace();
    // The top moves only after six ticks in a row out of band, so a passing peak does not make the
    // labels jump; without a trace of this slot the count stands still.
    if (trace && CountTowardsRescale(rescaleCount, trace->peak, axisTop, GetRange()))
        SetFilterAxes();
}

void CtlASIF::DisplaySpectrum()
{
    const device::StatusData& st = device::Status();
    const auto height = static_cast<float>(pbxSpec->ScaleHeight());
    pbxSpec->clearTraces();
    pbxSpec->setStale(device::UnitSilent());
    auto bytes = [](const auto& data) { return std::span<const uint8_t>(data.data(), data.size()); };
    const char* note = "";
    if (optDisplay[1]->isChecked()) {
        // Without a trace of the slot the plot says why, as the audio view does: offline, or
        // waiting for the poll's first read.
        const TraceReading link = LinkReading();
        // Offline drops the kept trace; with the port open the trace is drawn even while the unit
        // is silent, and the plot is marked stale.
        const device::AsifFilterTrace* trace = link == TraceReading::Offline ? nullptr : shownTrace();
        if (trace) {
            ScaleFilterTrace(filterTraceY, bytes(trace->levels), trace->peak, axisSpan, axisTop, height);
            pbxSpec->setTrace(0, filterTraceY, FilterColour);
        } else {
            // A connected link with no trace of this slot reads as waiting; Silent gives an empty
            // note, and the stale plot shows why.
            note = MissingTraceNote(link == TraceReading::Read ? TraceReading::Awaited : link);
        }
    } else {
        // Only spectra read of this stage since the take-over, with the unit answering since; the
        // plot says why a chosen one is missing.
        std::size_t next = 0;
        // next counts the traces set, so an output trace shown alone is plot trace 0; when both
        // traces are missing, the output's note replaces the input's.
        const auto draw = [&](int trace, std::array<float, 460>& y, const auto& data, common::OleColor colour) {
            const TraceReading reading = takeOver_->Reading(trace);
            if (reading != TraceReading::Read) {
                note = MissingTraceNote(reading);
                return;
            }
            ScaleSpectrumTrace(y, bytes(data), height);
            pbxSpec->setTrace(next++, y, colour);
        };
        if (chkTrace[0]->isChecked())
            draw(1, inputTraceY, st.SpecTrace1Data, InputColour);
        if (chkTrace[1]->isChecked())
            draw(2, outputTraceY, st.SpecTrace2Data, OutputColour);
    }
    pbxSpec->setNote(QString::fromLatin1(note));
    // Every tick re-reads the bandwidth and the limits, so the top label and the markers follow
    // changes made elsewhere.
    UpdateMarkers();
}

void CtlASIF::UpdateMarkers()
{
    const QString top = QString::fromStdString(settings::GetSpectrumTopFreqText(settings::Model().BandwidthIndex));
    if (lblBandwidth->text() != top)
        lblBandwidth->setText(top);
    const settings::AsifSettings& r = record();
    // Example: 500 Hz at an 8000 Hz rate is plot x 500 x 1024 / 8000 - 1 = 63.
    lowerMarkerX_ = AsifMarkerX(r.lowerHz, sampleRate());
    upperMarkerX_ = AsifMarkerX(r.upperHz, sampleRate());
    pbxSpec->setMarkers({lowerMarkerX_, upperMarkerX_});
}

void CtlASIF::tmrBargraph_Timer() { lbOutput->setValue(BroadbandMeterPosition(slot())); }

// ---- Adaptation --------------------------------------------------------------------------------

void CtlASIF::btnAdapt_Click()
{
    record().adaptOn = btnAdapt->Value() == 1 ? 1 : 0;
    Touch();
}

void CtlASIF::btnClear_Click()
{
    config::AskBroadbandClear(settings::Model(), config::Device(), slot());
    config::RefreshCountdown() = 5;
}

void CtlASIF::sldrAdapt_Change(double position)
{
    // Example: position -2.5 gives 10^-2.5 = 0.0031623, which the box shows as 0.0032.
    record().adaptRate = static_cast<float>(std::pow(10.0, position));
    txtAdapt->setText(QString::fromStdString(common::formatFixed(record().adaptRate, 4)));
    Touch();
}

void CtlASIF::txtAdapt_Commit()
{
    if (std::optional<double> v = txtAdapt->number()) {
        // The typed rate is held to 0.0001..1 and goes through the slider, whose handler stores
        // it; the box then shows the stored rate, which also replaces unreadable text.
        common::ClampDouble(*v, std::pow(10.0, sldrAdapt->PositionMin()), std::pow(10.0, sldrAdapt->PositionMax()));
        sldrAdapt->setPosition(std::log10(*v));
    }
    txtAdapt->setText(QString::fromStdString(common::formatFixed(record().adaptRate, 4)));
}

// ---- Operation and output shape ----------------------------------------------------------------

void CtlASIF::optMode_Click(int index)
{
    record().operation = index + 1;
    // The record keeps the mode as operation index + 1; here the mode only changes the titles of
    // the limit frames.
    const bool noise = index + 1 == settings::aoAttackNoise;
    fraLoAttack->setTitle(noise ? "Lower Noise Limit" : "Lower Voice Limit");
    fraHiAttack->setTitle(noise ? "Upper Noise Limit" : "Upper Voice Limit");
    Touch();
}

void CtlASIF::optCurve_Click(int index)
{
    record().outputShape = index;
    // Only the custom shape has a curve to edit.
    btnEdit->setEnabled(index == settings::osCustom);
    Touch();
}

// ---- Band limits -------------------------------------------------------------------------------

// A limit moved too close to the other is pushed back to 100 Hz from it; setting its slider to
// the kept value runs the handler once more. Only where the bandwidth leaves no room does the
// other limit give way.
void CtlASIF::sldrLoAttack_Change(double position)
{
    if (LoadingControls != 0)
        return;
    settings::AsifSettings& r = record();
    const int32_t v = common::saturateToInt32(position);
    const AsifLimits kept = MoveLowerLimit({r.lowerHz, r.upperHz}, v, bandwidthHz());
    r.lowerHz = kept.lower;
    r.upperHz = kept.upper;
    // Example, limits 500..1000: moving the lower limit to 950 keeps 900, and the slider is set
    // back to 900.
    if (kept.lower != v)
        sldrLoAttack->setPosition(kept.lower);
    // When the other slider's handler runs from this setPosition, the record already holds both
    // limits, so its own move keeps them.
    sldrHiAttack->setPosition(kept.upper);
    refreshLimitTexts();
    UpdateMarkers();
    Touch();
}

void CtlASIF::sldrHiAttack_Change(double position)
{
    if (LoadingControls != 0)
        return;
    settings::AsifSettings& r = record();
    const int32_t v = common::saturateToInt32(position);
    const AsifLimits kept = MoveUpperLimit({r.lowerHz, r.upperHz}, v, bandwidthHz());
    r.lowerHz = kept.lower;
    r.upperHz = kept.upper;
    if (kept.upper != v)
        sldrHiAttack->setPosition(kept.upper);
    sldrLoAttack->setPosition(kept.lower);
    refreshLimitTexts();
    UpdateMarkers();
    Touch();
}

void CtlASIF::refreshLimitTexts()
{
    txtLoAttack->setText(QString::fromStdString(common::formatInteger(record().lowerHz)));
    txtHiAttack->setText(QString::fromStdString(common::formatInteger(record().upperHz)));
}

void CtlASIF::txtLimit_Commit(common::NumericBox* box, common::Slider* slider)
{
    // The typed value is clamped to the slider's range and set through the slider, so the handler
    // enforces the spacing; the texts then show what was kept, replacing unreadable text.
    if (std::optional<int16_t> v = box->integer()) {
        common::ClampInteger(*v, common::saturateToInt16(slider->PositionMin()),
                             common::saturateToInt16(slider->PositionMax()));
        slider->setPosition(*v);
    }
    Touch();
    refreshLimitTexts();
}

// ---- Amount and output gain --------------------------------------------------------------------

void CtlASIF::sldrRange_Change(double position)
{
    // Example: position 0.25 gives 0.75 x 32767, about 24575, which the box shows as 75 %.
    amount() = common::saturateToInt16(static_cast<float>(1 - position) * 32767.0);
    txtRange->setText(integerText(amount() / 32767.0 * 100));
    Touch();
}

void CtlASIF::txtRange_Commit()
{
    if (std::optional<double> v = txtRange->number()) {
        double d = *v / 100;
        common::ClampDouble(d, sldrRange->PositionMin(), sldrRange->PositionMax());
        // The slider is reversed, so 75 % becomes position 0.25.
        sldrRange->setPosition(1 - d);
    }
    txtRange->setText(integerText(amount() / 32767.0 * 100));
}

void CtlASIF::sldrFilterGain_Change(double position)
{
    // The box shows the stored word converted back to dB, not the slider's position.
    outputGain() = settings::DbToQ4Gain(static_cast<float>(position));
    txtFilterGain->setText(QString::fromStdString(common::formatFixed(settings::Q4GainToDb(outputGain()), 1)));
    Touch();
}

void CtlASIF::txtFilterGain_Commit()
{
    CommitPositionStoring(*sldrFilterGain, txtFilterGain->number(), [this](double db) { sldrFilterGain_Change(db); });
    txtFilterGain->setText(QString::fromStdString(common::formatFixed(settings::Q4GainToDb(outputGain()), 1)));
}

void CtlASIF::chkAutoGain_Click()
{
    record().autoGain = chkAutoGain->isChecked() ? 1 : 0;
    EnableOutputGainControls(!chkAutoGain->isChecked());
    Touch();
}

// The zero button stays usable: it sets a gain for when auto gain is switched off.
void CtlASIF::EnableOutputGainControls(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(lblFilterGain), static_cast<QWidget*>(lblFilterGainUnit),
                       static_cast<QWidget*>(txtFilterGain), static_cast<QWidget*>(sldrFilterGain)})
        w->setEnabled(enabled);
    sldrFilterGain->setPointerColor(enabled ? Navy : Silver);
}

// ---- Store and Recall --------------------------------------------------------------------------

void CtlASIF::btnStore_Click() { runMemory(false); }

void CtlASIF::btnRecall_Click() { runMemory(true); }

// Both send the slot at once. A store reads the adapted solution back into the scratch record and
// writes that to the file; the slot's own record is left as it was.
void CtlASIF::runMemory(bool recall)
{
    // The display timer pauses for the memory dialog and the reload, so no tick draws a
    // half-loaded record.
    tmrAsifDisp.stop();
    if (SelectMemory(settings::istAutomaticSif, recall)) {
        // The recalled solution is what the unit must run from now on.
        if (recall)
            config::SolutionRecalled(settings::Model(), config::Device(), slot());
        {
            config::BusyPointer busy;
            // LoadAsifControls also re-limits the record, so the send goes out with limited
            // values; the second load refreshes the controls after SendDeviceConfig.
            LoadAsifControls();
            // The slot and every stage are flagged as changed before SendDeviceConfig sends the
            // configuration.
            config::Device().BroadbandChanged[slot()] = -1;
            config::FlagAllStagesChanged(config::Device());
            config::SendDeviceConfig(0);
        }
        LoadAsifControls();
        // The reload ends on the filter axes, so the axes of the shown view are set again here.
        if (optDisplay[0]->isChecked())
            SetAudioAxes();
        else
            SetFilterAxes();
    }
    tmrAsifDisp.start();
}

// ---- Mouse -------------------------------------------------------------------------------------

// The lower marker wins when both are within reach.
void CtlASIF::pbxSpec_Pressed(int16_t button, int16_t, float x, float)
{
    // Only the left button grabs a marker.
    if (button != 1)
        return;
    // Markers and limits are read before the focused box commits, since that commit can move a
    // limit: the grab tests the markers the user saw, and the offset relates the press to where
    // the marker is afterwards.
    const int16_t lowerX = lowerMarkerX_;
    const int16_t upperX = upperMarkerX_;
    const int32_t lowerHz = record().lowerHz;
    const int32_t upperHz = record().upperHz;
    // Clears the drag state and the offsets left by any earlier drag.
    dropMarkers();
    common::CommitFocusedEdit(*this);
    grabMarker(button, x, lowerX, upperX);
    const auto offset = [this, x](int32_t seenHz, int32_t nowHz) {
        return MarkerPressOffset(AsifPlotX(seenHz, sampleRate()), AsifPlotX(nowHz, sampleRate()), x);
    };
    if (draggingLower)
        lowerDragOffset_ = offset(lowerHz, record().lowerHz);
    else if (draggingUpper)
        upperDragOffset_ = offset(upperHz, record().upperHz);
}

void CtlASIF::dropMarkers()
{
    draggingLower = draggingUpper = false;
    lowerDragOffset_ = upperDragOffset_ = 0;
}

void CtlASIF::pbxSpec_MouseDown(int16_t button, int16_t, float x, float)
{
    grabMarker(button, x, lowerMarkerX_, upperMarkerX_);
}

void CtlASIF::grabMarker(int16_t button, float x, int16_t lowerX, int16_t upperX)
{
    // x is clamped for the test only; the caller's x is unchanged.
    common::ClampSingle(x, 0, static_cast<float>(PlotWidth));
    if (button != 1)
        return;
    // Once one marker is held, the other is not taken when the pointer passes over it; the lower
    // wins when both are near.
    if (withinReach(lowerX, x) && !draggingUpper)
        draggingLower = true;
    else if (withinReach(upperX, x) && !draggingLower)
        draggingUpper = true;
}

void CtlASIF::pbxSpec_MouseMove(int16_t button, int16_t shift, float x, float y)
{
    // Each move re-runs the grab test with the buttons held, so a drag that starts off the markers
    // picks one up on reaching it, with a zero offset.
    pbxSpec_MouseDown(button, shift, x, y);
    const auto dragCursor = Qt::SizeHorCursor;
    const auto hzAt = [this](double plotX) {
        // Clamped to the plot: x 0 is sampleRate / 1024 Hz, 7.8 Hz at 8000.
        common::ClampDouble(plotX, 0, PlotWidth);
        return AsifPlotHz(plotX, sampleRate());
    };
    if (draggingLower) {
        pbxSpec->setCursor(dragCursor);
        // The slider's handler keeps the spacing and stores the limit, as it does for a key move.
        sldrLoAttack->setPosition(hzAt(x + lowerDragOffset_));
    } else if (draggingUpper) {
        pbxSpec->setCursor(dragCursor);
        sldrHiAttack->setPosition(hzAt(x + upperDragOffset_));
    } else {
        common::ClampSingle(x, 0, static_cast<float>(PlotWidth));
        const bool near = withinReach(lowerMarkerX_, x) || withinReach(upperMarkerX_, x);
        pbxSpec->setCursor(near ? dragCursor : Qt::CrossCursor);
        // The readout follows the mouse only while no marker is held.
        ShowMarkerReadout(x, y);
    }
}

void CtlASIF::pbxSpec_MouseUp(int16_t, int16_t, float, float) { dropMarkers(); }

void CtlASIF::ShowMarkerReadout(float x, float y)
{
    const MarkerReadout r =
        AsifMarkerReadout(x, y, sampleRate(), axisTop, axisSpan, static_cast<float>(pbxSpec->ScaleHeight()));
    lblMarkerFreq->setText(QString::fromStdString(r.frequency));
    lblMarkerValue->setText(QString::fromStdString(r.level));
}

} // namespace panels
