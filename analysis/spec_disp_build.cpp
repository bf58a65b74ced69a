// SpecDisp: its controls, their design places, and its load.
#include "analysis/spec_disp.h"

#include "analysis/rules/analyser_values.h"
#include "analysis/display_controls.h"
#include "analysis/spec_disp_geometry.h"
#include "analysis/spectrum_plot.h"
#include "common/widgets/form_placement.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "common/widgets/twips.h"
#include "config/analyzer.h"
#include "config/send_config.h"
#include "device/link_state.h"
#include "main/master_control.h"
#include "panels/fixed/panel_look.h"
#include "settings/config_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace analysis {

namespace {

using common::twipsRect;

} // namespace

// Without a parent the window is top-level and no Qt owner deletes it. The order matters:
// connectHandlers reads the pointers that buildControls sets, and Form_Load runs last, so the
// control changes it makes already reach their connected handlers.
SpecDisp::SpecDisp(master::MasterControl& master) : QWidget(nullptr), master_(master)
{
    setObjectName("SpecDisp");
    setWindowTitle("460-line Spectrum Analyzer");
    panels::applyPanelLook(this);
    QFont f = panels::panelFont();
    f.setBold(true);
    setFont(f);
    buildControls();
    KeepAltKeysFromControls(this);
    connectHandlers();
    Form_Load();
}

SpecDisp::~SpecDisp() { tmrSpecDisp.stop(); }

// Everything is placed in twips at the design size. These are load positions only, since Resize
// re-places the plot, the level labels and the marker row at every size.
void SpecDisp::buildControls()
{
    resize(twipsRect(0, 0, DesignWidth, DesignHeight).size());
    pbxSpec = named(new SpectrumPlot(this), "pbxSpec");
    pbxSpec->setGeometry(twipsRect(PlotDesign.left, PlotDesign.top, PlotDesign.width, PlotDesign.height));
    const char* levels[] = {"0dB", "-10", "-20", "-30", "-40", "-50", "-60", "-70"};
    for (int i = 0; i <= 7; ++i) {
        // Label i starts 30 + 465·i twips down, so -70 (i = 7) sits at 3285. The zero size is
        // replaced by adjustSize, which fits the label to its text.
        lblAxis[i] = addLabel(this, QString("lblAxis(%1)").arg(i), levels[i], twipsRect(120, 30 + 465 * i, 0, 0));
        lblAxis[i]->adjustSize();
    }
    buildMarkerRow();
    buildFrames();
    // The timer waits 50 ms between redraws. It is only set up here; it starts when the window is
    // shown, resumed or reactivated.
    tmrSpecDisp.setInterval(50);
}

void SpecDisp::buildMarkerRow()
{
    // Converts one MarkerRow entry from twips to pixels. Entry k fills the k-th control below, in
    // the order the geometry header lists.
    auto place = [](const DesignPlace& p) { return twipsRect(p.left, p.top, p.width, p.height); };
    // Index 8 of lblAxis is the marker row's first entry and not a level label. LayoutControls
    // places it with the row and moves only indices 0 to 7 onto the grid lines.
    lblAxis[8] = addLabel(this, "lblAxis(8)", "0", place(MarkerRow.at(0)), Qt::AlignHCenter);
    lblMarker[0] = addLabel(this, "lblMarker(0)", "Frequency:", place(MarkerRow.at(1)), Qt::AlignRight);
    txtMarkerFreq = addBox(this, "txtMarkerFreq", place(MarkerRow.at(2)));
    lblMarker[1] = addLabel(this, "lblMarker(1)", "Hz", place(MarkerRow.at(3)));
    lblMarker[2] = addLabel(this, "lblMarker(2)", "Magnitude:", place(MarkerRow.at(4)), Qt::AlignRight);
    lblTrace1Mag = addLabel(this, "lblTrace1Mag", "", place(MarkerRow.at(5)), Qt::AlignHCenter);
    lblMarker[3] = addLabel(this, "lblMarker(3)", "dB", place(MarkerRow.at(6)));
    lblTrace2Mag = addLabel(this, "lblTrace2Mag", "", place(MarkerRow.at(7)), Qt::AlignHCenter);
    lblMarker[4] = addLabel(this, "lblMarker(4)", "dB", place(MarkerRow.at(8)));
    lblBandwidth = addLabel(this, "lblBandwidth", "", place(MarkerRow.at(9)), Qt::AlignHCenter);
    lblFreqUnits = addLabel(this, "lblFreqUnits", "Hz", place(MarkerRow.at(10)));
    // Filling the background lets the black Window colour that setTextColour sets be painted
    // behind the trace colour.
    for (QLabel* readout : {lblTrace1Mag, lblTrace2Mag}) {
        readout->setFrameShape(QFrame::Box);
        readout->setAutoFillBackground(true);
    }
    setTextColour(lblTrace1Mag, Trace1Colour);
    setTextColour(lblTrace2Mag, Trace2Colour);
}

// The control frames are children of fraHolder and are placed relative to it. LayoutControls moves
// fraHolder and fraButtons whole and never resizes them. fraButtons ends at 6885 + 645 = 7530
// twips, inside the 7575-twip design height.
void SpecDisp::buildFrames()
{
    fraHolder = named(new QWidget(this), "fraHolder");
    fraHolder->setGeometry(twipsRect(135, HolderDesignTop, 7065, 2985));
    fraAverager = addFrame(fraHolder, "fraAverager", "Averager", twipsRect(0, 0, 4125, 1395));
    buildAverager();
    fraMarker = addFrame(fraHolder, "fraMarker", "Marker", twipsRect(4290, 0, 2715, 1395));
    // A toggle button: its Value, nonzero when pressed, is what ShowMarkerControls, MoveSpecMarker
    // and plot_Mouse test to decide whether the marker is on.
    btnMarker = addButton(fraMarker, "btnMarker", "Marker", common::GraphicButton::styleToggle, twipsRect(300, 390, 1005, 405));
    btnFindPeak = addButton(fraMarker, "btnFindPeak", "Find Peak", 0, twipsRect(1470, 390, 1005, 405));
    chkGrid = addCheck(fraMarker, "chkGrid", "Show Grid", twipsRect(840, 960, 1260, 255));
    chkGrid->setChecked(true);
    fraTrace1 = addFrame(fraHolder, "fraTrace1", "Trace 1", twipsRect(0, 1470, 3435, 1455));
    fraTrace2 = addFrame(fraHolder, "fraTrace2", "Trace 2", twipsRect(3570, 1470, 3435, 1455));
    buildTrace(1);
    buildTrace(2);

    fraButtons = named(new QWidget(this), "fraButtons");
    fraButtons->setGeometry(twipsRect(150, 6885, 7065, 645));
    // Hide Controls sits in fraButtons, outside fraHolder, so it stays on screen when its click
    // hides fraHolder.
    chkHideControls = addCheck(fraButtons, "chkHideControls", "Hide Controls", twipsRect(540, 180, 1800, 255));
    btnPrint = addButton(fraButtons, "btnPrint", "Print", 0, twipsRect(4680, 150, 1005, 405));
    btnClose = addButton(fraButtons, "btnClose", "Close", 0, twipsRect(5790, 150, 1005, 405));
}

void SpecDisp::buildAverager()
{
    QWidget* f = fraAverager;
    lblMode = addLabel(f, "lblMode", "Mode", twipsRect(120, 300, 600, 195));
    cmbAveragerMode = addList(f, "cmbAveragerMode", twipsRect(720, 255, 1335, 315));
    btnRun = addButton(f, "btnRun", "Run", common::GraphicButton::styleToggle, twipsRect(2175, 210, 885, 405));
    btnClear = addButton(f, "btnClear", "Clear", 0, twipsRect(3135, 210, 885, 405));
    lblNumAverages = addLabel(f, "lblNumAverages", "Number of Averages", twipsRect(120, 870, 1695, 195));
    btnMinus = addButton(f, "btnMinus", "-", 0, twipsRect(1845, 825, 405, 405));
    txtAverages = addBox(f, "txtAverages", twipsRect(2295, 870, 765, 315));
    btnPlus = addButton(f, "btnPlus", "+", 0, twipsRect(3105, 825, 405, 405));
}

// Trace 1 gets the Yellow control names and any other value gets the Blue ones. The widgets are
// built on locals and only then stored in the members, where traceControls and the handlers find
// them.
void SpecDisp::buildTrace(int trace)
{
    const bool yellow = trace == 1;
    const QString colour = yellow ? "Yellow" : "Blue";
    QGroupBox* f = yellow ? fraTrace1 : fraTrace2;
    QComboBox* select = addList(f, "cmb" + colour + "SignalSelect", twipsRect(120, 300, 2640, 315));
    auto* slider = named(new common::Slider(Qt::Vertical, f), "sldr" + colour + "Gain");
    slider->setGeometry(twipsRect(2955, 180, 330, 1200));
    slider->setPositionMin(MinTraceGain);
    slider->setPositionMax(MaxTraceGain);
    slider->setKeyArrowStepSize(1);
    slider->setKeyPageStepSize(1);
    // The label starts as Gain. ShowOverload changes it to OVL while the unit flags an overload on
    // this trace.
    QLabel* ovl = addLabel(f, "lbl" + colour + "Ovl", "Gain", twipsRect(120, 810, 600, 195), Qt::AlignHCenter);
    common::NumericBox* text = addBox(f, "txt" + colour + "Gain", twipsRect(780, 780, 495, 315));
    text->setMaxLength(3);
    QLabel* dB = addLabel(f, QString("Label1(%1)").arg(yellow ? 2 : 0), "dB", twipsRect(1320, 810, 300, 195));
    QCheckBox* show = addCheck(f, "chk" + colour + "Trace", "Show Trace", twipsRect(1680, 795, 1230, 255));
    show->setChecked(true);
    if (yellow) {
        cmbYellowSignalSelect = select;
        sldrYellowGain = slider;
        lblYellowOvl = ovl;
        txtYellowGain = text;
        Label1[2] = dB;
        chkYellowTrace = show;
    } else {
        cmbBlueSignalSelect = select;
        sldrBlueGain = slider;
        lblBlueOvl = ovl;
        txtBlueGain = text;
        Label1[0] = dB;
        chkBlueTrace = show;
    }
}

// Every pointer used here comes from buildControls, so this must run after it. currentIndexChanged
// also fires when code sets the index, so the mode and signal handlers run for programmatic
// changes too.
void SpecDisp::connectHandlers()
{
    connect(&tmrSpecDisp, &QTimer::timeout, this, [this] { tmrSpecDisp_Timer(); });
    connect(pbxSpec, &SpectrumPlot::mouse, this, [this](int16_t buttons, float x) { plot_Mouse(buttons, x); });
    connect(txtMarkerFreq, &common::NumericBox::commit, this, [this] { txtMarkerFreq_Commit(); });
    connect(txtAverages, &common::NumericBox::commit, this, [this] { txtAverages_Commit(); });
    connect(cmbAveragerMode, &QComboBox::currentIndexChanged, this, [this] { cmbAveragerMode_Click(); });
    connect(btnRun, &common::GraphicButton::clicked, this, [this] { btnRun_Click(); });
    connect(btnClear, &common::GraphicButton::clicked, this, [this] { btnClear_Click(); });
    connect(btnPlus, &common::GraphicButton::clicked, this, [this] { btnPlusMinus_Click(1); });
    connect(btnMinus, &common::GraphicButton::clicked, this, [this] { btnPlusMinus_Click(-1); });
    connect(btnMarker, &common::GraphicButton::clicked, this, [this] { ShowMarkerControls(btnMarker->Value() != 0); });
    connect(btnFindPeak, &common::GraphicButton::clicked, this, [this] { btnFindPeak_Click(); });
    connect(chkHideControls, &QCheckBox::clicked, this, [this] { chkHideControls_Click(); });
    connect(btnClose, &common::GraphicButton::clicked, this, [this] { btnClose_Click(); });
    connect(btnPrint, &common::GraphicButton::clicked, this, [this] { btnPrint_Click(); });
    // Both traces share one set of handlers. The captured trace number, 1 or 2, picks the controls
    // and setting they work on.
    for (int trace : {1, 2}) {
        const TraceControls c = traceControls(trace);
        connect(c.signalSelect, &QComboBox::currentIndexChanged, this, [this, trace] { cmbSignalSelect_Click(trace); });
        connect(c.gain, &common::Slider::positionChanged, this, [this, trace] { sldrGain_Change(trace); });
        connect(c.gainText, &common::NumericBox::commit, this, [this, trace] { txtGain_Commit(trace); });
        connect(c.show, &QCheckBox::clicked, this, [this, trace] { chkTrace_Click(trace); });
    }
}

// Any trace other than 1 returns trace 2's controls, including its frame and magnitude readout.
SpecDisp::TraceControls SpecDisp::traceControls(int trace) const
{
    if (trace == 1)
        return {fraTrace1, cmbYellowSignalSelect, sldrYellowGain, lblYellowOvl, txtYellowGain, chkYellowTrace, lblTrace1Mag};
    return {fraTrace2, cmbBlueSignalSelect, sldrBlueGain, lblBlueOvl, txtBlueGain, chkBlueTrace, lblTrace2Mag};
}

// Before anything is drawn, both trace arrays are reset to the 0 dB byte over all SpectrumLines
// lines. Then each trace's gain is shown.
void SpecDisp::Form_Load()
{
    common::CenterForm(this, &master_);
    sizeRule_.remember(this);
    device::StatusData& status = device::Status();
    for (int i = 0; i < SpectrumLines; ++i) {
        status.SpecTrace1Data[i] = ZeroDbByte;
        status.SpecTrace2Data[i] = ZeroDbByte;
    }
    // The 0 dB lines are no reading of the unit.
    status.SpecTraceRead = {};
    settings::AnalyzerSettings& s = settings::Model().SpecSettings;
    for (int trace : {1, 2})
        ShowGain(trace);
    // The averager mode is set to exponential on every load, whatever was saved. Resize, called
    // last below, shows the number-of-averages controls only in that mode.
    s.averagerMode = settings::avgExponential;
    btnRun->setValue(s.run == 1 ? 1 : 0);
    // Initialize also shows the number of averages and the trace choice.
    isLoading_ = true;
    Initialize();
    isLoading_ = false;
    config::RefreshCountdown() = 5;
    // MoveSpecMarker returns at once while the Marker button's Value is 0. ShowMarkerFrequency
    // writes the frequency of markerLine_ either way.
    MoveSpecMarker(0);
    ShowMarkerFrequency();
    Resize();
}

// Returns a reference into the settings model, so a write through it changes the stored gain. Any
// trace other than 1 gets trace 2's gain.
int16_t& SpecDisp::gainOf(int trace)
{
    settings::AnalyzerSettings& s = settings::Model().SpecSettings;
    return trace == 1 ? s.trace1Gain : s.trace2Gain;
}

// Same as gainOf but for the trace's signal source.
int16_t& SpecDisp::sourceOf(int trace)
{
    settings::AnalyzerSettings& s = settings::Model().SpecSettings;
    return trace == 1 ? s.trace1Source : s.trace2Source;
}

} // namespace analysis
