// SpecDisp: its controls, their design places, and its load.
#include "analysis/spec_disp.h"

#include "analysis/rules/analyser_values.h"
#include "analysis/spec_disp_geometry.h"
#include "analysis/spectrum_plot.h"
#include "common/numeric.h"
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

template <class W> W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, QRect place, Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = named(new QLabel(text, parent), name);
    l->setGeometry(place);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

common::GraphicButton* button(QWidget* parent, const QString& name, const QString& caption, int32_t style, QRect place)
{
    auto* b = named(new common::GraphicButton(parent), name);
    b->setStyle(style);
    b->setCaption(caption, place.size());
    b->move(place.topLeft());
    return b;
}

common::NumericBox* box(QWidget* parent, const QString& name, QRect place)
{
    auto* b = named(new common::NumericBox(parent), name);
    b->setGeometry(place);
    panels::applyBoxLook(b);
    return b;
}

QComboBox* list(QWidget* parent, const QString& name, QRect place)
{
    auto* c = named(new QComboBox(parent), name);
    c->setGeometry(place);
    QPalette pal = c->palette();
    pal.setColor(QPalette::Base, panels::BoxBackground);
    pal.setColor(QPalette::Button, panels::BoxBackground);
    c->setPalette(pal);
    return c;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& text, QRect place)
{
    auto* c = named(new QCheckBox(text, parent), name);
    c->setGeometry(place);
    return c;
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, QRect place)
{
    auto* f = named(new QGroupBox(caption, parent), name);
    f->setGeometry(place);
    return f;
}

} // namespace

SpecDisp::SpecDisp(master::MasterControl& master) : QWidget(nullptr), master_(master)
{
    setObjectName("SpecDisp");
    setWindowTitle("460-line Spectrum Analyzer");
    panels::applyPanelLook(this);
    QFont f = panels::panelFont();
    f.setBold(true);
    setFont(f);
    buildControls();
    connectHandlers();
    Form_Load();
}

SpecDisp::~SpecDisp() { tmrSpecDisp.stop(); }

void SpecDisp::buildControls()
{
    resize(twipsRect(0, 0, DesignWidth, DesignHeight).size());
    pbxSpec = named(new SpectrumPlot(this), "pbxSpec");
    pbxSpec->setGeometry(twipsRect(PlotDesign.left, PlotDesign.top, PlotDesign.width, PlotDesign.height));
    const char* levels[] = {"0dB", "-10", "-20", "-30", "-40", "-50", "-60", "-70"};
    for (int i = 0; i <= 7; ++i) {
        lblAxis[i] = label(this, QString("lblAxis(%1)").arg(i), levels[i], twipsRect(120, 30 + 465 * i, 0, 0));
        lblAxis[i]->adjustSize();
    }
    buildMarkerRow();
    buildFrames();
    tmrSpecDisp.setInterval(50);
}

void SpecDisp::buildMarkerRow()
{
    auto place = [](const DesignPlace& p) { return twipsRect(p.left, p.top, p.width, p.height); };
    lblAxis[8] = label(this, "lblAxis(8)", "0", place(MarkerRow.at(0)), Qt::AlignHCenter);
    lblMarker[0] = label(this, "lblMarker(0)", "Frequency:", place(MarkerRow.at(1)), Qt::AlignRight);
    txtMarkerFreq = box(this, "txtMarkerFreq", place(MarkerRow.at(2)));
    lblMarker[1] = label(this, "lblMarker(1)", "Hz", place(MarkerRow.at(3)));
    lblMarker[2] = label(this, "lblMarker(2)", "Magnitude:", place(MarkerRow.at(4)), Qt::AlignRight);
    lblTrace1Mag = label(this, "lblTrace1Mag", "", place(MarkerRow.at(5)), Qt::AlignHCenter);
    lblMarker[3] = label(this, "lblMarker(3)", "dB", place(MarkerRow.at(6)));
    lblTrace2Mag = label(this, "lblTrace2Mag", "", place(MarkerRow.at(7)), Qt::AlignHCenter);
    lblMarker[4] = label(this, "lblMarker(4)", "dB", place(MarkerRow.at(8)));
    lblBandwidth = label(this, "lblBandwidth", "", place(MarkerRow.at(9)), Qt::AlignHCenter);
    lblFreqUnits = label(this, "lblFreqUnits", "Hz", place(MarkerRow.at(10)));
    for (QLabel* readout : {lblTrace1Mag, lblTrace2Mag}) {
        readout->setFrameShape(QFrame::Box);
        readout->setAutoFillBackground(true);
    }
    setTextColour(lblTrace1Mag, Trace1Colour);
    setTextColour(lblTrace2Mag, Trace2Colour);
}

void SpecDisp::buildFrames()
{
    fraHolder = named(new QWidget(this), "fraHolder");
    fraHolder->setGeometry(twipsRect(135, HolderDesignTop, 7065, 2985));
    fraAverager = frame(fraHolder, "fraAverager", "Averager", twipsRect(0, 0, 4125, 1395));
    buildAverager();
    fraMarker = frame(fraHolder, "fraMarker", "Marker", twipsRect(4290, 0, 2715, 1395));
    btnMarker = button(fraMarker, "btnMarker", "Marker", common::GraphicButton::styleToggle, twipsRect(300, 390, 1005, 405));
    btnFindPeak = button(fraMarker, "btnFindPeak", "Find Peak", 0, twipsRect(1470, 390, 1005, 405));
    chkGrid = check(fraMarker, "chkGrid", "Show Grid", twipsRect(840, 960, 1260, 255));
    chkGrid->setChecked(true);
    fraTrace1 = frame(fraHolder, "fraTrace1", "Trace 1", twipsRect(0, 1470, 3435, 1455));
    fraTrace2 = frame(fraHolder, "fraTrace2", "Trace 2", twipsRect(3570, 1470, 3435, 1455));
    buildTrace(1);
    buildTrace(2);

    fraButtons = named(new QWidget(this), "fraButtons");
    fraButtons->setGeometry(twipsRect(150, 6885, 7065, 645));
    chkHideControls = check(fraButtons, "chkHideControls", "Hide Controls", twipsRect(540, 180, 1800, 255));
    btnPrint = button(fraButtons, "btnPrint", "Print", 0, twipsRect(4680, 150, 1005, 405));
    btnClose = button(fraButtons, "btnClose", "Close", 0, twipsRect(5790, 150, 1005, 405));
}

void SpecDisp::buildAverager()
{
    QWidget* f = fraAverager;
    lblMode = label(f, "lblMode", "Mode", twipsRect(120, 300, 600, 195));
    cmbAveragerMode = list(f, "cmbAveragerMode", twipsRect(720, 255, 1335, 315));
    btnRun = button(f, "btnRun", "Run", common::GraphicButton::styleToggle, twipsRect(2175, 210, 885, 405));
    btnClear = button(f, "btnClear", "Clear", 0, twipsRect(3135, 210, 885, 405));
    lblNumAverages = label(f, "lblNumAverages", "Number of Averages", twipsRect(120, 870, 1695, 195));
    btnMinus = button(f, "btnMinus", "-", 0, twipsRect(1845, 825, 405, 405));
    txtAverages = box(f, "txtAverages", twipsRect(2295, 870, 765, 315));
    btnPlus = button(f, "btnPlus", "+", 0, twipsRect(3105, 825, 405, 405));
}

void SpecDisp::buildTrace(int trace)
{
    const bool yellow = trace == 1;
    const QString colour = yellow ? "Yellow" : "Blue";
    QGroupBox* f = yellow ? fraTrace1 : fraTrace2;
    QComboBox* select = list(f, "cmb" + colour + "SignalSelect", twipsRect(120, 300, 2640, 315));
    auto* slider = named(new common::Slider(Qt::Vertical, f), "sldr" + colour + "Gain");
    slider->setGeometry(twipsRect(2955, 180, 330, 1200));
    slider->setPositionMin(MinTraceGain);
    slider->setPositionMax(MaxTraceGain);
    slider->setKeyArrowStepSize(1);
    slider->setKeyPageStepSize(1);
    QLabel* ovl = label(f, "lbl" + colour + "Ovl", "Gain", twipsRect(120, 810, 600, 195), Qt::AlignHCenter);
    common::NumericBox* text = box(f, "txt" + colour + "Gain", twipsRect(780, 780, 495, 315));
    text->setMaxLength(3);
    QLabel* dB = label(f, QString("Label1(%1)").arg(yellow ? 2 : 0), "dB", twipsRect(1320, 810, 300, 195));
    QCheckBox* show = check(f, "chk" + colour + "Trace", "Show Trace", twipsRect(1680, 795, 1230, 255));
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
    for (int trace : {1, 2}) {
        const TraceControls c = traceControls(trace);
        connect(c.signalSelect, &QComboBox::currentIndexChanged, this, [this, trace] { cmbSignalSelect_Click(trace); });
        connect(c.gain, &common::Slider::positionChanged, this, [this, trace] { sldrGain_Change(trace); });
        connect(c.gainText, &common::NumericBox::commit, this, [this, trace] { txtGain_Commit(trace); });
        connect(c.show, &QCheckBox::clicked, this, [this, trace] { chkTrace_Click(trace); });
    }
}

SpecDisp::TraceControls SpecDisp::traceControls(int trace) const
{
    if (trace == 1)
        return {fraTrace1, cmbYellowSignalSelect, sldrYellowGain, lblYellowOvl, txtYellowGain, chkYellowTrace, lblTrace1Mag};
    return {fraTrace2, cmbBlueSignalSelect, sldrBlueGain, lblBlueOvl, txtBlueGain, chkBlueTrace, lblTrace2Mag};
}

void SpecDisp::Form_Load()
{
    common::CenterForm(this, &master_);
    minSize_ = size();
    setMinimumSize(minSize_);
    device::StatusData& status = device::Status();
    for (int i = 0; i < SpectrumLines; ++i) {
        status.SpecTrace1Data[i] = ZeroDbByte;
        status.SpecTrace2Data[i] = ZeroDbByte;
    }
    settings::AnalyzerSettings& s = settings::Model().SpecSettings;
    for (int trace : {1, 2}) {
        const TraceControls c = traceControls(trace);
        c.gain->setPosition(gainOf(trace));
        c.gainText->setText(QString::number(gainOf(trace)));
    }
    s.averagerMode = settings::avgExponential;
    btnRun->setValue(s.run == 1 ? 1 : 0);
    common::ClampInteger(s.averagesExp, 0, MaxAveragesExp);
    ShowAveragesText();
    isLoading_ = true;
    Initialize();
    common::ClampInteger(s.traceSelect, settings::tcTrace2, settings::tcBoth);
    SetTraceChecks(s.traceSelect);
    isLoading_ = false;
    config::RefreshCountdown() = 5;
    MoveSpecMarker(0);
    ShowMarkerFrequency();
    Resize();
}

int16_t& SpecDisp::gainOf(int trace)
{
    settings::AnalyzerSettings& s = settings::Model().SpecSettings;
    return trace == 1 ? s.trace1Gain : s.trace2Gain;
}

int16_t& SpecDisp::sourceOf(int trace)
{
    settings::AnalyzerSettings& s = settings::Model().SpecSettings;
    return trace == 1 ? s.trace1Source : s.trace2Source;
}

} // namespace analysis
