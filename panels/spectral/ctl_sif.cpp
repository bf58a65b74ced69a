/*
 * Configures a spectral inverse filter stage. While loaded, the window takes the analyser over for
 * trace 1, which is pointed at the stage's input on each activation, and a 100 ms timer draws that
 * spectrum in yellow. Beside it, in blue, goes the filter shape worked from the slot's stored
 * curve and amount. The band limits are line numbers in the model; they are set by slider, by
 * typing Hz into a box, or by dragging the two plot markers, and every path ends in the limit
 * slider handlers, which keep the limits ten lines apart. Build designs a new curve from the last
 * input spectrum read, with the stored band, operation and shape, writes it into the model and
 * sends the configuration. Recall loads a stored curve and sends it the same way. LoadControls
 * takes the analyser and starts the timer; UnloadControls and the destructor stop the timer and
 * give the analyser back.
 */
#include "panels/spectral/ctl_sif.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/control_support.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "common/widgets/twips.h"
#include "config/analyzer.h"
#include "config/device_state.h"
#include "config/link_senders.h"
#include "config/send_config.h"
#include "config/stage_mapping.h"
#include "device/link_state.h"
#include "device/polls.h"
#include "device/main_window_services.h"
#include "panels/curves/custom_curve_editors.h"
#include "panels/fixed/master_state.h"
#include "panels/fixed/panel_look.h"
#include "panels/fixed/param_row.h"
#include "panels/spectral/analyzer_take_over.h"
#include "panels/spectral/spectral_controls.h"
#include "panels/spectral/spectrum_plot.h"
#include "panels/spectral/spectrum_plot_math.h"
#include "settings/conversions.h"
#include "settings/dsp_limits.h"
#include "settings/indiv_settings.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>

namespace panels {

namespace {

// OLE colours keep red in the low byte, so 0xFF is red and 0xFFFF is red plus green.
constexpr common::OleColor Yellow = 0xFFFF;
constexpr common::OleColor LightBlue = 0xFF8080;
constexpr common::OleColor Red = 0xFF;
constexpr common::OleColor DarkBlue = 0xC00000;

using common::twipsRect;

using namespace controls;

// A legend: coloured text on black.
QLabel* legend(QWidget* parent, const QString& name, const QString& text, common::OleColor colour, QRect at)
{
    // The black palette only shows because the label fills its background; a QLabel leaves it
    // unpainted otherwise.
    QLabel* l = label(parent, text, at, name);
    l->setWordWrap(false);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::black);
    l->setPalette(p);
    setTextColour(l, colour);
    return l;
}

// The plot's mouse reaches a marker strictly within five lines of it.
bool withinReach(int16_t marker, float x) { return marker - 5 < x && x < marker + 5; }

float withinPlot(double x)
{
    auto f = static_cast<float>(x);
    common::ClampSingle(f, 0, static_cast<float>(PlotWidth));
    return f;
}

// Why Build has no spectrum to design from.
std::string notMeasuredText(TraceReading reading)
{
    // Offline and Silent name the unit by the application title. Any other reading falls to the
    // generic text. That includes Read, which btnBuild_Click passes when the analyser reads but no
    // display tick has drawn the input yet.
    const std::string& unit = common::AppTitle();
    std::string why;
    switch (reading) {
    case TraceReading::Offline:
        why = "The " + unit + " is not connected, so no spectrum of this stage's input has been measured.";
        break;
    case TraceReading::Silent:
        why = "The " + unit + " does not reply, so no spectrum of this stage's input has been measured.";
        break;
    default:
        why = "No spectrum of this stage's input has been measured yet.  Build again once the yellow trace shows.";
        break;
    }
    return why + "  The filter is left as it was.";
}

} // namespace

// The analyser take-over helper is owned by the window. The timer is set up here but only starts
// in LoadControls.
CtlSIF::CtlSIF(QWidget* parent)
    : ConfigWindow("CtlSIF", "Spectral Inverse Filter", SlotKind::General, QSize(8820, 8145), parent),
      takeOver_(new AnalyzerTakeOver(this))
{
    buildPlot();
    buildBandFrames();
    buildAnalyzerFrame();
    buildOptionFrames();
    buildOutputFrame();
    buildButtons();
    tmrSifDisp.setObjectName("tmrSifDisp");
    tmrSifDisp.setInterval(100);
    connect(&tmrSifDisp, &QTimer::timeout, this, &CtlSIF::tmrSifDisp_Timer);
}

// Does the same as UnloadControls, so a window destroyed while loaded still stops its timer and
// returns the analyser.
CtlSIF::~CtlSIF() { GiveAnalyzerBack(); }

void CtlSIF::buildPlot()
{
    pbxSpec = placed(new SpectrumPlot(this), "pbxSpec", twipsRect(960, 120, 6800, 2950));
    pbxSpec->setGrid(6, 7);
    pbxSpec->setMouseTracking(true);
    // A press goes to pbxSpec_Pressed, which commits typed text first. pbxSpec_MouseDown is
    // reached only from pbxSpec_MouseMove, so moving onto a marker with the left button held also
    // grabs it.
    connect(pbxSpec, &SpectrumPlot::mouseDown, this, &CtlSIF::pbxSpec_Pressed);
    connect(pbxSpec, &SpectrumPlot::mouseMove, this, &CtlSIF::pbxSpec_MouseMove);
    connect(pbxSpec, &SpectrumPlot::mouseUp, this, &CtlSIF::pbxSpec_MouseUp);
    // Eight level labels, 0 dB down to -70, one per grid line. Each is spaced 2950/7 twips and
    // raised 110 so the 240-twip label sits about centred on its line; for example i = 3 gives a
    // top of 120 + 1264 - 110 = 1274.
    const char* levels[] = {"0dB", "-10", "-20", "-30", "-40", "-50", "-60", "-70"};
    for (int i = 0; i <= 7; ++i) {
        QLabel* l = label(this, levels[i], twipsRect(120, 120 + i * 2950 / 7 - 110, 780, 240), indexed("AxesLabel", i));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    label(this, "0", twipsRect(910, 3090, 400, 240), indexed("AxesLabel", 8));
    // The placeholder figure is replaced by UpdateMarkers with the text for the model's
    // BandwidthIndex.
    AnalyzerBandwidth = label(this, "3234", twipsRect(6560, 3090, 800, 240), "AnalyzerBandwidth");
    AnalyzerBandwidth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(this, "Hz", twipsRect(7400, 3090, 360, 240), indexed("AxesLabel", 9));
    YellowMarkerLabel = legend(this, "YellowMarkerLabel", "YellowTrace : Filter Input", Yellow, twipsRect(1700, 3090, 2300, 240));
    BlueMarkerLabel = legend(this, "BlueMarkerLabel", "BlueTrace : Filter Shape", LightBlue, twipsRect(4300, 3090, 2150, 240));
}

void CtlSIF::buildBandFrames()
{
    // Both frames are made with the lower title; the upper one is retitled afterwards, and
    // ModeSelect_Click sets both titles again by operation. The frame name chooses the slider and
    // box names. The slider's 459 matches the top line that sldrHiAttack_Change allows.
    auto frame = [this](const QString& name, int left, common::Slider*& s, common::NumericBox*& b) {
        auto* f = placed(new QGroupBox("Lower Noise Limit", this), name, twipsRect(left, 3450, 4230, 900));
        s = slider(f, name == "fraLoAttack" ? "sldrLoAttack" : "sldrHiAttack", Qt::Horizontal, 459, 1,
                   twipsRect(120, 360, 2900, 375));
        b = box(f, name == "fraLoAttack" ? "txtLoAttack" : "txtHiAttack", "12000", 5, twipsRect(3120, 380, 700, 300));
        label(f, "Hz", twipsRect(3870, 400, 300, 300));
        return f;
    };
    fraLoAttack = frame("fraLoAttack", 120, sldrLoAttack, txtLoAttack);
    fraHiAttack = frame("fraHiAttack", 4470, sldrHiAttack, txtHiAttack);
    fraHiAttack->setTitle("Upper Noise Limit");
    connect(sldrLoAttack, &common::Slider::positionChanged, this, &CtlSIF::sldrLoAttack_Change);
    connect(sldrHiAttack, &common::Slider::positionChanged, this, &CtlSIF::sldrHiAttack_Change);
    connect(txtLoAttack, &common::NumericBox::commit, this, &CtlSIF::txtLoAttack_Commit);
    connect(txtHiAttack, &common::NumericBox::commit, this, &CtlSIF::txtHiAttack_Commit);
}

void CtlSIF::buildAnalyzerFrame()
{
    // The "Gain" label doubles as the overload indicator: ShowOverloadIndicators swaps its text to
    // "OVL" and back. Run is a toggle whose state is read in btnRun_Click.
    auto* f = new QGroupBox("Analyzer", this);
    f->setGeometry(twipsRect(120, 4470, 2700, 3450));
    YellowTraceOVLDisplay = label(f, "Gain", twipsRect(150, 300, 700, 240), "YellowTraceOVLDisplay");
    txtGain = box(f, "txtGain", "-40", 3, twipsRect(150, 560, 600, 300));
    label(f, "dB", twipsRect(800, 590, 300, 240));
    sldrGain = slider(f, "sldrGain", Qt::Vertical, 40, 1, twipsRect(300, 950, 375, 2350));
    btnRun = button(f, "btnRun", "Run", twipsRect(1250, 330, 1300, 405), common::GraphicButton::styleToggle);
    btnClear = button(f, "btnClear", "Clear", twipsRect(1250, 860, 1300, 405));
    label(f, "Number of Averages", twipsRect(1200, 1500, 1400, 480));
    btnMinus = button(f, "btnMinus", "-", twipsRect(1150, 2100, 375, 375));
    txtAverages = box(f, "txtAverages", "256", 0, twipsRect(1560, 2130, 600, 300));
    btnPlus = button(f, "btnPlus", "+", twipsRect(2200, 2100, 375, 375));
    connect(sldrGain, &common::Slider::positionChanged, this, &CtlSIF::sldrGain_Change);
    connect(txtGain, &common::NumericBox::commit, this, &CtlSIF::txtGain_Commit);
    connect(txtAverages, &common::NumericBox::commit, this, &CtlSIF::txtAverages_Commit);
    connect(btnRun, &common::GraphicButton::clicked, this, &CtlSIF::btnRun_Click);
    connect(btnClear, &common::GraphicButton::clicked, this, &CtlSIF::btnClear_Click);
    // Plus and minus step the averaging exponent, not the count itself; stepAverages keeps it
    // within 0 to 7.
    connect(btnPlus, &common::GraphicButton::clicked, this, [this] { stepAverages(1); });
    connect(btnMinus, &common::GraphicButton::clicked, this, [this] { stepAverages(-1); });
}

void CtlSIF::buildOptionFrames()
{
    // The button group makes the radio buttons exclusive. Only the button turning on calls the
    // handler, so a click runs it once, with the button's index in texts. The buttons array must
    // hold at least as many entries as texts.
    auto group = [this](const char* caption, QRect at, const char* control, const std::vector<const char*>& texts,
                        QRadioButton** buttons, void (CtlSIF::*click)(int)) {
        auto* f = new QGroupBox(caption, this);
        f->setGeometry(at);
        auto* g = new QButtonGroup(f);
        for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
            buttons[i] = placed(new QRadioButton(texts[i], f), indexed(control, i), twipsRect(150, 300 + i * 330, 2000, 300));
            g->addButton(buttons[i], i);
            connect(buttons[i], &QRadioButton::toggled, this, [this, i, click](bool on) {
                if (on)
                    (this->*click)(i);
            });
        }
        return f;
    };
    group("Filter Operation", twipsRect(2940, 4470, 2400, 1050), "ModeSelect", {"Equalize Voice", "Attack Noise"},
          ModeSelect.data(), &CtlSIF::ModeSelect_Click);
    QGroupBox* shape = group("Output Shape", twipsRect(2940, 5640, 2400, 2280), "ROSSelect",
                             {"Flat", "Pink", "Voice", "Custom"}, ROSSelect.data(), &CtlSIF::ROSSelect_Click);
    // Edit sits below the four shape buttons. ROSSelect_Click enables it only for Custom, and a
    // click opens the custom curve editor for this window.
    btnEdit = button(shape, "btnEdit", "Edit", twipsRect(150, 1700, 1300, 405));
    connect(btnEdit, &common::GraphicButton::clicked, this, [this] { ShowSifCustomCurve(this); });
}

void CtlSIF::buildOutputFrame()
{
    auto* f = new QGroupBox("Filter Output", this);
    f->setGeometry(twipsRect(5460, 4470, 1800, 3450));
    label(f, "Filter Amount", twipsRect(90, 300, 800, 480));
    txtRange = box(f, "txtRange", "55", 5, twipsRect(90, 820, 620, 300));
    label(f, "%", twipsRect(740, 850, 150, 240));
    // Positions run from full amount to none: position = 1 - percent / 100, so 55% stands at 0.45.
    sldrRange = slider(f, "sldrRange", Qt::Vertical, 1, 0.01, twipsRect(250, 1200, 375, 2100));
    // Position 0 is the full amount, at the top.
    sldrRange->setReverseScale(true);
    label(f, "Output Gain", twipsRect(930, 300, 800, 480));
    txtFilterGain = box(f, "txtFilterGain", "66.0", 5, twipsRect(930, 820, 620, 300));
    label(f, "dB", twipsRect(1560, 850, 240, 240));
    // The slider spans the dB values of gain words 16 to 506.
    sldrFilterGain = slider(f, "sldrFilterGain", Qt::Vertical, settings::Q4GainToDb(506), 0.1,
                            twipsRect(1080, 1200, 375, 2100));
    sldrFilterGain->setPositionMin(settings::Q4GainToDb(16));
    StepByGainWord(*sldrFilterGain);
    connect(sldrRange, &common::Slider::positionChanged, this, &CtlSIF::sldrRange_Change);
    connect(sldrFilterGain, &common::Slider::positionChanged, this, &CtlSIF::sldrFilterGain_Change);
    connect(txtRange, &common::NumericBox::commit, this, &CtlSIF::txtRange_Commit);
    connect(txtFilterGain, &common::NumericBox::commit, this, &CtlSIF::txtFilterGain_Commit);
}

void CtlSIF::buildButtons()
{
    btnBuild = button(this, "btnBuild", "Build", twipsRect(7380, 4530, 1320, 405));
    btnStore = button(this, "btnStore", "Store", twipsRect(7380, 5100, 1320, 405));
    btnRecall = button(this, "btnRecall", "Recall", twipsRect(7380, 5670, 1320, 405));
    placeButtons({7260, 6900}, {7380, 7500});
    connect(btnBuild, &common::GraphicButton::clicked, this, &CtlSIF::btnBuild_Click);
    connect(btnStore, &common::GraphicButton::clicked, this, &CtlSIF::btnStore_Click);
    connect(btnRecall, &common::GraphicButton::clicked, this, &CtlSIF::btnRecall_Click);
}

// ---- Load, activation and unload ---------------------------------------------------------------

void CtlSIF::LoadControls()
{
    // The analyser is taken and the timer started before the controls are filled. Those are then
    // set from the model under LoadingGuard; the limit slider handlers return at once while
    // LoadingControls is non-zero.
    TakeOverAnalyzer();
    tmrSifDisp.start();
    dropMarkers();
    LoadingGuard loading;
    LoadSifControls();
}

void CtlSIF::TakeOverAnalyzer()
{
    settings::ConfigModel& m = settings::Model();
    // The stage's own averaging exponent and gain, kept per slot, go into the analyser settings.
    // The averager is cleared so the average starts fresh, and running is forced on.
    settings::AnalyzerSettings& a = takeOver_->Take();
    a.clearAverager = 1;
    a.averagesExp = m.SifAverages[slot()];
    a.averagerMode = 1;
    a.run = 1;
    a.trace1Gain = m.SifAnalyzerGain[slot()];
    // A setup may hold a gain below the slider: the unit gets what box and slider show, and the
    // stage keeps it, so that the setup file says what the window showed.
    clampToGainSlider(a.trace1Gain);
    m.SifAnalyzerGain[slot()] = a.trace1Gain;
    a.traceSelect = 1;
}

// The slider limits are doubles and are saturated to int16 before the gain is clamped between
// them.
void CtlSIF::clampToGainSlider(int16_t& gain) const
{
    common::ClampInteger(gain, common::saturateToInt16(sldrGain->PositionMin()),
                         common::saturateToInt16(sldrGain->PositionMax()));
}

// The timer is stopped first so that no display tick reads through the take-over after it has
// given the analyser back.
void CtlSIF::GiveAnalyzerBack()
{
    tmrSifDisp.stop();
    takeOver_->GiveBack();
}

void CtlSIF::UnloadControls() { GiveAnalyzerBack(); }

void CtlSIF::LoadSifControls()
{
    // Mode and shape are clamped in the model element itself, so a value outside 0–1 or 0–3 is
    // corrected in the stage's record as well as shown. Checking a button that changes state runs
    // its click handler, which sets the frame titles or the Edit button.
    int16_t& mode = element(&settings::ConfigModel::SifMode);
    common::ClampInteger(mode, 0, 1);
    ModeSelect[mode]->setChecked(true);
    // Same mapping as sldrRange_Change, inverted: a stored 55% puts the slider at 0.45.
    sldrRange->setPosition(1 - settings::Q15ToPercent(amount()) / 100);
    txtRange->setText(GetFilterAmountText());
    int16_t& shape = element(&settings::ConfigModel::SifShape);
    common::ClampInteger(shape, 0, 3);
    ROSSelect[shape]->setChecked(true);
    // The limit sliders stand at line numbers; the boxes show those lines converted to Hz at the
    // current sample rate.
    sldrLoAttack->setPosition(element(&settings::ConfigModel::SifLowerBin));
    txtLoAttack->setText(GetLowerLimitText());
    sldrHiAttack->setPosition(element(&settings::ConfigModel::SifUpperBin));
    txtHiAttack->setText(GetUpperLimitText());
    UpdateMarkers();
    ShowGainWord(*sldrFilterGain, outputGain());
    txtFilterGain->setText(GetOutputGainText());
}

void CtlSIF::Activated()
{
    settings::ConfigModel& m = settings::Model();
    const int16_t source = StageInputSource(static_cast<int16_t>(slot()), m.ChannelConfig);
    // What trace 1 read of another source is not the stage's; a return from a dialog of the
    // window keeps the window's reading.
    if (m.SpecSettings.trace1Source != source) {
        m.SpecSettings.trace1Source = source;
        takeOver_->TracePointed(1);
    }
    dropMarkers();
    RefreshAnalyzerControls();
    // Sets the same countdown of 5 that every analyser edit in this window sets.
    config::RefreshCountdown() = 5;
}

// Each activation, also a return from another window of the program while a box holds what the
// user typed there and has not committed: that stays.
void CtlSIF::RefreshAnalyzerControls()
{
    settings::AnalyzerSettings& a = settings::Model().SpecSettings;
    // Only run == 1 shows the button pressed. The averaging exponent is clamped to 0–7 in the
    // analyser settings before its power-of-two text is shown.
    btnRun->setValue(a.run == 1 ? 1 : 0);
    common::ClampInteger(a.averagesExp, 0, 7);
    txtAverages->refreshText(QString::fromStdString(config::PowerOfTwoText(a.averagesExp)));
    sldrGain->setPosition(a.trace1Gain);
    txtGain->refreshText(GetGainText());
}

// Stage 1 and the first stage of the second channel listen to the inputs; every other stage to
// the output of the stage before it.
int16_t CtlSIF::StageInputSource(int16_t stage, int16_t channelConfig)
{
    // For example, stage 2 gives source 6; stage 4 gives ssInput2 unless the channels are mono, in
    // which case it gives 8.
    if (stage == 1)
        return settings::ssInput1;
    if (stage == 4 && channelConfig != settings::cmMono)
        return settings::ssInput2;
    return static_cast<int16_t>(stage + 4);
}

// ---- Texts and model elements ------------------------------------------------------------------

int16_t& CtlSIF::amount() const { return settings::Model().BlockAtten[slot()]; }

int16_t& CtlSIF::outputGain() const { return settings::Model().BlockOutputGain[slot()]; }

QString CtlSIF::GetLowerLimitText() const
{
    // The line is converted to Hz at the current sample rate and shown with no decimals.
    const double hz = SifLineHz(element(&settings::ConfigModel::SifLowerBin), currentRate().sampleRate);
    return QString::fromStdString(common::formatFixed(hz, 0));
}

QString CtlSIF::GetUpperLimitText() const
{
    const double hz = SifLineHz(element(&settings::ConfigModel::SifUpperBin), currentRate().sampleRate);
    return QString::fromStdString(common::formatFixed(hz, 0));
}

QString CtlSIF::GetFilterAmountText() const { return integerText(settings::Q15ToPercent(amount())); }

QString CtlSIF::GetOutputGainText() const
{
    // Shown to one decimal place, from the stored gain word rather than the slider position, so
    // the box always says what the word holds.
    return QString::fromStdString(common::formatFixed(settings::Q4GainToDb(outputGain()), 1));
}

QString CtlSIF::GetGainText() const
{
    return QString::fromStdString(common::formatInteger(settings::Model().SpecSettings.trace1Gain));
}

// ---- Band limits -------------------------------------------------------------------------------

// A limit pushed against the other stays ten lines from it; setting the slider to the kept
// value runs this handler once more.
void CtlSIF::sldrLoAttack_Change(double position)
{
    if (LoadingControls != 0)
        return;
    int16_t& lower = element(&settings::ConfigModel::SifLowerBin);
    const int16_t upper = element(&settings::ConfigModel::SifUpperBin);
    const int16_t p = common::saturateToInt16(position);
    // For example, with the upper limit at 100 and the slider dragged to 95, the lower limit is
    // stored as 90 and the slider is set back to 90. The second run of the handler takes the other
    // branch and stores 90 again. With an upper limit below 10, the lower limit is floored at 0.
    if (p > upper - 10) {
        lower = static_cast<int16_t>(std::max(upper - 10, 0));
        sldrLoAttack->setPosition(lower);
    } else {
        lower = p;
    }
    txtLoAttack->setText(GetLowerLimitText());
    UpdateMarkers();
}

void CtlSIF::sldrHiAttack_Change(double position)
{
    if (LoadingControls != 0)
        return;
    int16_t& upper = element(&settings::ConfigModel::SifUpperBin);
    const int16_t lower = element(&settings::ConfigModel::SifLowerBin);
    const int16_t p = common::saturateToInt16(position);
    if (p < lower + 10) {
        upper = static_cast<int16_t>(std::min(lower + 10, 459));
        sldrHiAttack->setPosition(upper);
    } else {
        upper = p;
    }
    txtHiAttack->setText(GetUpperLimitText());
    UpdateMarkers();
}

void CtlSIF::txtLoAttack_Commit()
{
    // Typed Hz become a line through SifLineForHz. Setting the slider runs its change handler,
    // which enforces the spacing. The box is rewritten from the model in every case, so unreadable
    // text reverts to the stored limit.
    if (const std::optional<int16_t> hz = txtLoAttack->integer())
        sldrLoAttack->setPosition(SifLineForHz(*hz, currentRate().sampleRate));
    txtLoAttack->setText(GetLowerLimitText());
}

void CtlSIF::txtHiAttack_Commit()
{
    if (const std::optional<int16_t> hz = txtHiAttack->integer())
        sldrHiAttack->setPosition(SifLineForHz(*hz, currentRate().sampleRate));
    txtHiAttack->setText(GetUpperLimitText());
}

// ---- Amount and output gain --------------------------------------------------------------------

void CtlSIF::sldrRange_Change(double position)
{
    // Position 0 is 100%, so the stored amount is the complement of the position. Touch follows
    // each change.
    amount() = settings::PercentToQ15(static_cast<float>(1 - position));
    txtRange->setText(GetFilterAmountText());
    Touch();
}

void CtlSIF::txtRange_Commit()
{
    // Typed percent becomes a fraction clamped to the slider's own limits, then is inverted to a
    // position. Typing 55 gives 0.55 and position 0.45, and the slider handler stores 55%.
    // Unreadable text only rewrites the box.
    if (const std::optional<double> typed = txtRange->number()) {
        double d = *typed / 100;
        common::ClampDouble(d, sldrRange->PositionMin(), sldrRange->PositionMax());
        sldrRange->setPosition(1 - d);
    }
    txtRange->setText(GetFilterAmountText());
}

void CtlSIF::sldrFilterGain_Change(double position)
{
    // The dB are rounded into a gain word, and the box then shows that word's dB, which may differ
    // slightly from the position.
    outputGain() = settings::DbToQ4Gain(static_cast<float>(position));
    txtFilterGain->setText(GetOutputGainText());
    Touch();
}

void CtlSIF::txtFilterGain_Commit()
{
    // The typed dB go through the slider and its handler. The box is then rewritten from the
    // stored word, so bad text reverts.
    CommitPositionStoring(*sldrFilterGain, txtFilterGain->number(), [this](double db) { sldrFilterGain_Change(db); });
    txtFilterGain->setText(GetOutputGainText());
}

// ---- Analyser ----------------------------------------------------------------------------------

void CtlSIF::sldrGain_Change(double position)
{
    settings::ConfigModel& m = settings::Model();
    // The gain is written both to the live analyser settings and to the slot's SifAnalyzerGain, so
    // the next TakeOverAnalyzer restores it for this stage.
    m.SpecSettings.trace1Gain = common::saturateToInt16(position);
    txtGain->refreshText(GetGainText());
    m.SifAnalyzerGain[slot()] = m.SpecSettings.trace1Gain;
    config::RefreshCountdown() = 5;
}

void CtlSIF::txtGain_Commit()
{
    if (std::optional<int16_t> typed = txtGain->integer()) {
        // Clamped first so that a gain typed beyond the slider lands on the slider's end, matching
        // what TakeOverAnalyzer keeps.
        clampToGainSlider(*typed);
        // Stored also where the slider already stands at the typed gain.
        CommitPositionStoring(*sldrGain, *typed, [this](double position) { sldrGain_Change(position); });
    }
    txtGain->setText(GetGainText());
}

void CtlSIF::txtAverages_Commit()
{
    settings::ConfigModel& m = settings::Model();
    if (const std::optional<int16_t> typed = txtAverages->integer()) {
        // The typed count is turned into an exponent. The box then shows the power of two of that
        // exponent, not the number typed. The exponent is kept per slot as well as in the analyser
        // settings.
        m.SpecSettings.averagesExp = SifAveragesExpFor(*typed);
        m.SifAverages[slot()] = m.SpecSettings.averagesExp;
        config::RefreshCountdown() = 5;
    }
    txtAverages->setText(QString::fromStdString(config::PowerOfTwoText(m.SpecSettings.averagesExp)));
}

void CtlSIF::stepAverages(int16_t by)
{
    settings::ConfigModel& m = settings::Model();
    int16_t& n = m.SpecSettings.averagesExp;
    // Held within 0 to 7, so plus at 7 or minus at 0 leaves the exponent where it is but still
    // stores it and restarts the countdown.
    n = static_cast<int16_t>(std::clamp(n + by, 0, 7));
    txtAverages->setText(QString::fromStdString(config::PowerOfTwoText(n)));
    m.SifAverages[slot()] = n;
    config::RefreshCountdown() = 5;
}

void CtlSIF::btnRun_Click()
{
    // Any non-zero button value means run.
    settings::Model().SpecSettings.run = btnRun->Value() != 0 ? 1 : 0;
    config::RefreshCountdown() = 5;
}

void CtlSIF::btnClear_Click()
{
    // Each click raises the clear flag again, whatever its current value.
    settings::Model().SpecSettings.clearAverager = 1;
    config::RefreshCountdown() = 5;
}

// ---- Operation and shape: stored for the next build --------------------------------------------

void CtlSIF::ModeSelect_Click(int index)
{
    // Only stored for the next Build; the frame titles follow the operation, naming noise limits
    // for Attack Noise and voice limits otherwise.
    element(&settings::ConfigModel::SifMode) = static_cast<int16_t>(index);
    const bool noise = index == settings::soAttackNoise;
    fraLoAttack->setTitle(noise ? "Lower Noise Limit" : "Lower Voice Limit");
    fraHiAttack->setTitle(noise ? "Upper Noise Limit" : "Upper Voice Limit");
}

void CtlSIF::ROSSelect_Click(int index)
{
    element(&settings::ConfigModel::SifShape) = static_cast<int16_t>(index);
    // Edit is enabled only for the Custom shape, and disabled again for any other.
    btnEdit->setEnabled(index == settings::osCustom);
}

// ---- Build, Store and Recall -------------------------------------------------------------------

void CtlSIF::EnableBuildButtons(bool isEnabled)
{
    // OK, Build, Store and Recall are switched together, so none can be used while a build runs.
    for (common::GraphicButton* b : {btnOK, btnBuild, btnStore, btnRecall})
        b->setEnabled(isEnabled);
}

void CtlSIF::btnBuild_Click()
{
    // A curve from any other spectrum would be the design of another tap point, or of none.
    const TraceReading reading = takeOver_->Reading(1);
    // inputTraceRead is set by the last display tick, so inputTraceY then holds this stage's
    // scaled input spectrum. If either check fails, the stored curve stays as it is.
    if (reading != TraceReading::Read || !inputTraceRead) {
        common::MsgBox(notMeasuredText(reading), common::vbExclamation | common::vbOKOnly, common::AppTitle());
        return;
    }
    const int s = slot();
    settings::ConfigModel& m = settings::Model();
    config::BusyPointer busy;
    // The filter-active button is disabled during the build and then put back to the state it had
    // before, not simply enabled.
    const bool wasEnabled = btnFilterActive->Enabled();
    btnFilterActive->setEnabled(false);
    EnableBuildButtons(false);
    bool built = false;
    try {
        const SifBuildSettings settings{m.SifLowerBin[s], m.SifUpperBin[s], m.SifMode[s], m.SifShape[s],
                                        currentRate().sampleRate, config::Limits().BlockLength[s]};
        SifCustomRow custom{};
        for (int k = 0; k <= SifLastBin; ++k)
            custom[k] = m.SifCustomCurve(s, k);
        if (const std::optional<SifTrace> curve = BuildSifCurve(inputTraceY, settings, custom)) {
            for (int j = 0; j < SifLines; ++j)
                m.SifCurve(s, j) = (*curve)[j];
            // The new curve is written for all SifLines lines. The stage is then marked for a
            // build, all stages are flagged changed, and the configuration is sent.
            config::Device().BuildRequested[s] = -1;
            config::FlagAllStagesChanged(config::Device());
            config::SendDeviceConfig(0);
            built = true;
        }
    } catch (const std::exception& e) {
        // An exception is logged with the stage number and leaves built false, so the same error
        // box shows as for a build that returned no curve.
        std::cerr << "Spectral inverse build of stage " << s << ": " << e.what() << '\n';
    }
    if (!built)
        common::MsgBox("SIF Calculation Error", common::vbCritical | common::vbOKOnly, "Error!");
    // The buttons are re-enabled on every path out of the build, success or failure.
    EnableBuildButtons(true);
    btnFilterActive->setEnabled(wasEnabled);
    // A newly built filter is switched in.
    if (built)
        AutoActivate();
}

// Store and Recall share SelectMemory, told apart by its second argument.
void CtlSIF::btnStore_Click() { SelectMemory(settings::istSpectralInverseFilter, false); }

// The recalled curve's taps go to the unit at once.
void CtlSIF::btnRecall_Click()
{
    // If SelectMemory returns false, nothing is reloaded or sent.
    if (!SelectMemory(settings::istSpectralInverseFilter, true))
        return;
    config::BusyPointer busy;
    // The controls are reloaded from the recalled record before its curve is sent.
    LoadSifControls();
    config::Device().BuildRequested[slot()] = -1;
    config::FlagAllStagesChanged(config::Device());
    config::SendDeviceConfig(0);
}

// ---- Plot --------------------------------------------------------------------------------------

void CtlSIF::tmrSifDisp_Timer()
{
    // No drawing while hidden or minimised. Overload is shown when the status word divided by
    // 32768 is exactly 1, that is for values 32768 to 65535.
    if (!isVisible() || isMinimized())
        return;
    ShowOverloadIndicators(device::Status().UnitStatusWord2 / 32768 == 1);
    DisplaySpectrum();
}

void CtlSIF::ShowOverloadIndicators(bool isOverloading)
{
    // The else branch runs only when the label does not already read "Gain", so the colours are
    // reset once when an overload ends rather than on every tick.
    if (isOverloading) {
        YellowTraceOVLDisplay->setText("OVL");
        setTextColour(YellowTraceOVLDisplay, Red);
        setTextColour(YellowMarkerLabel, Red);
        setTextColour(BlueMarkerLabel, Red);
    } else if (YellowTraceOVLDisplay->text() != "Gain") {
        YellowTraceOVLDisplay->setText("Gain");
        setTextColour(YellowTraceOVLDisplay, DarkBlue);
        setTextColour(YellowMarkerLabel, Yellow);
        setTextColour(BlueMarkerLabel, LightBlue);
    }
}

void CtlSIF::DisplaySpectrum()
{
    const settings::ConfigModel& m = settings::Model();
    const TraceReading reading = takeOver_->Reading(1);
    // Kept for btnBuild_Click, which builds only from a trace this tick actually drew.
    inputTraceRead = reading == TraceReading::Read;
    pbxSpec->clearTraces();
    std::size_t next = 0;
    if (inputTraceRead) {
        const auto& bytes = device::Status().SpecTrace1Data;
        ScaleSpectrumTrace(inputTraceY, std::span<const uint8_t>(bytes.data(), bytes.size()), 700);
        pbxSpec->setTrace(next++, inputTraceY, Yellow);
    }
    // The shape trace is drawn on every tick, worked from the slot's stored curve and the filter
    // amount. It takes slot 0 when no input trace was drawn.
    shapeTraceY = SifShapeTrace(std::span<const float, SifLines>(&m.SifCurve(slot(), 0), SifLines), amount());
    pbxSpec->setTrace(next, shapeTraceY, LightBlue, false);
    // A silent unit marks the plot stale, and the note names the missing-trace reading.
    pbxSpec->setStale(reading == TraceReading::Silent);
    pbxSpec->setNote(QString::fromLatin1(MissingTraceNote(reading)));
    UpdateMarkers();
}

void CtlSIF::UpdateMarkers()
{
    // The bandwidth text is set only when it changes.
    const QString top = QString::fromStdString(settings::GetSpectrumTopFreqText(settings::Model().BandwidthIndex));
    if (AnalyzerBandwidth->text() != top)
        AnalyzerBandwidth->setText(top);
    // The drawn marker positions are kept for the mouse hit tests, which must test against what
    // the plot shows.
    lowerMarkerX_ = element(&settings::ConfigModel::SifLowerBin);
    upperMarkerX_ = element(&settings::ConfigModel::SifUpperBin);
    pbxSpec->setMarkers({lowerMarkerX_, upperMarkerX_});
}

// A marker within five lines of the pointer follows the left button; the lower one is served
// first when both are within reach.
void CtlSIF::pbxSpec_Pressed(int16_t button, int16_t, float x, float)
{
    if (button != 1)
        return;
    // The positions are read before the commit, because committing a typed limit may move a
    // marker; the grab tests the pointer against where the markers were drawn.
    const int16_t lowerX = lowerMarkerX_;
    const int16_t upperX = upperMarkerX_;
    dropMarkers();
    common::CommitFocusedEdit(*this);
    grabMarker(button, x, lowerX, upperX);
    if (draggingLower)
        lowerDragOffset_ = MarkerPressOffset(lowerX, lowerMarkerX_, x);
    else if (draggingUpper)
        upperDragOffset_ = MarkerPressOffset(upperX, upperMarkerX_, x);
}

void CtlSIF::dropMarkers()
{
    // Clears both drag flags and both offsets, so a later move cannot carry an old offset.
    draggingLower = draggingUpper = false;
    lowerDragOffset_ = upperDragOffset_ = 0;
}

void CtlSIF::pbxSpec_MouseDown(int16_t button, int16_t, float x, float)
{
    grabMarker(button, x, lowerMarkerX_, upperMarkerX_);
}

void CtlSIF::grabMarker(int16_t button, float x, int16_t lowerX, int16_t upperX)
{
    // The pointer is clamped to the plot before the reach test. A button other than the left does
    // nothing.
    common::ClampSingle(x, 0, static_cast<float>(PlotWidth));
    if (button != 1)
        return;
    // The else keeps the grab to one marker. With markers at 100 and 103, a press at 102 takes the
    // lower; reach for a marker at 100 is strictly 95 < x < 105.
    if (withinReach(lowerX, x))
        draggingLower = true;
    else if (withinReach(upperX, x))
        draggingUpper = true;
}

void CtlSIF::pbxSpec_MouseMove(int16_t button, int16_t shift, float x, float y)
{
    // Each move repeats the grab test with the current button. While dragging, the slider is set
    // to the pointer plus the offset, clamped to the plot, and its handler keeps the spacing and
    // redraws the markers. Otherwise the cursor only shows whether a marker is within reach.
    pbxSpec_MouseDown(button, shift, x, y);
    const auto dragCursor = Qt::SizeHorCursor;
    if (draggingLower) {
        pbxSpec->setCursor(dragCursor);
        sldrLoAttack->setPosition(withinPlot(x + lowerDragOffset_));
    } else if (draggingUpper) {
        pbxSpec->setCursor(dragCursor);
        sldrHiAttack->setPosition(withinPlot(x + upperDragOffset_));
    } else {
        x = withinPlot(x);
        const bool near = withinReach(lowerMarkerX_, x) || withinReach(upperMarkerX_, x);
        pbxSpec->setCursor(near ? dragCursor : Qt::ArrowCursor);
    }
}

// Any button release lets go of both markers.
void CtlSIF::pbxSpec_MouseUp(int16_t, int16_t, float, float) { dropMarkers(); }

} // namespace panels
