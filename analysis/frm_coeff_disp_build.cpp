// FrmCoeffDisp: its controls, their design places, and its load.
#include "analysis/frm_coeff_disp.h"

#include "analysis/coef_graph.h"
#include "analysis/display_controls.h"
#include "analysis/frm_coeff_disp_geometry.h"
#include "common/widgets/control_support.h"
#include "common/widgets/form_placement.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/twips.h"
#include "main/master_control.h"
#include "panels/fixed/master_state.h"
#include "panels/fixed/panel_look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace analysis {

using namespace coefdisp;

namespace {

using common::twipsRect;

// Converts a design place in twips to a pixel rectangle.
QRect place(const DesignPlace& p) { return twipsRect(p.left, p.top, p.width, p.height); }

// The marker value readout's text colour, in 0x00BBGGRR.
constexpr uint32_t ValueColour = 0x00FFFF; // yellow on black

} // namespace

// With no parent the form is a top-level window.
FrmCoeffDisp::FrmCoeffDisp(master::MasterControl& master) : QWidget(nullptr), master_(master)
{
    setObjectName("FrmCoeffDisp");
    setWindowTitle("Coefficient Display");
    panels::applyPanelLook(this);
    QFont f = panels::panelFont();
    f.setBold(true);
    setFont(f);
    // Form_Load runs last, because Initialize fills the lists and the graph that buildControls
    // creates.
    buildControls();
    KeepAltKeysFromControls(this);
    connectHandlers();
    Form_Load();
}

// The redraw timer stops before the window's members are destroyed.
FrmCoeffDisp::~FrmCoeffDisp() { tmrCoeffDisp.stop(); }

void FrmCoeffDisp::buildControls()
{
    // The window takes its design client size before the controls are placed in it.
    resize(twipsRect(0, 0, DesignWidth, DesignHeight).size());
    pbxCoef = named(new CoefGraph(this), "pbxCoef");
    pbxCoef->setGeometry(place(GraphDesign));
    // These are only the starting texts: cmbZoom_Click, which Form_Load reaches through
    // Initialize, replaces labels 0 and 2. All three labels are placed at the origin here.
    const char* values[] = {"+0.005", "0", "-0.005"};
    for (int i = 0; i <= 2; ++i) {
        lblAxis[i] = addLabel(this, QString("lblAxis(%1)").arg(i), values[i], twipsRect(0, 0, 540, 195), Qt::AlignHCenter);
    }
    buildMarkerRow();
    buildFrames();
    // Only the interval is set here; nothing in this file starts the timer.
    tmrCoeffDisp.setInterval(100);
}

void FrmCoeffDisp::buildMarkerRow()
{
    lblTimeSpan[0] = addLabel(this, "lblTimeSpan(0)", "0.000 msec", place(MarkerRow.at(0)));
    lblMarker[0] = addLabel(this, "lblMarker(0)", "Time:", place(MarkerRow.at(1)), Qt::AlignRight);
    txtMarkerTime = addBox(this, "txtMarkerTime", place(MarkerRow.at(2)));
    lblMarker[1] = addLabel(this, "lblMarker(1)", "msec", place(MarkerRow.at(3)));
    lblMarker[2] = addLabel(this, "lblMarker(2)", "Coefficient:", place(MarkerRow.at(4)), Qt::AlignRight);
    txtMarkerCoef = addBox(this, "txtMarkerCoef", place(MarkerRow.at(5)));
    lblMarker[3] = addLabel(this, "lblMarker(3)", "Value:", place(MarkerRow.at(6)), Qt::AlignRight);
    lblMarkerValue = addLabel(this, "lblMarkerValue", "-0.0000", place(MarkerRow.at(7)), Qt::AlignHCenter);
    lblMarker[4] = addLabel(this, "lblMarker(4)", "Zoom:", place(MarkerRow.at(8)), Qt::AlignRight);
    cmbZoom = addList(this, "cmbZoom", place(MarkerRow.at(9)));
    lblTimeSpan[1] = addLabel(this, "lblTimeSpan(1)", "0.000 msec", place(MarkerRow.at(10)), Qt::AlignRight);
    // Starting texts only. Form_Load reaches cmbNumCoeffs_Click through Initialize, and that
    // handler shows the real marker position.
    txtMarkerTime->setText("202.123");
    txtMarkerCoef->setText("1024");
    lblMarkerValue->setFrameShape(QFrame::Box);
    // Autofill lets the palette's black Window colour paint the readout's background.
    lblMarkerValue->setAutoFillBackground(true);
    QPalette pal = lblMarkerValue->palette();
    pal.setColor(QPalette::WindowText, common::toQColor(ValueColour));
    pal.setColor(QPalette::Window, Qt::black);
    lblMarkerValue->setPalette(pal);
}

void FrmCoeffDisp::buildFrames()
{
    fraHolder = named(new QWidget(this), "fraHolder");
    fraHolder->setGeometry(place(HolderDesign));
    // The frames' places are fixed twips inside fraHolder, so they keep their size when the window
    // grows.
    fraDisplay = addFrame(fraHolder, "fraDisplay", "Display", twipsRect(0, 0, 3300, 1740));
    lblMode = addLabel(fraDisplay, "lblMode", "Filter", twipsRect(240, 300, 2040, 195));
    cmbFilter = addList(fraDisplay, "cmbFilter", twipsRect(240, 510, 2040, 315));
    lblNumCoefficients = addLabel(fraDisplay, "lblNumCoefficients", "Number of Coefficients", twipsRect(240, 960, 2940, 195));
    cmbNumCoeffs = addList(fraDisplay, "cmbNumCoeffs", twipsRect(240, 1170, 2040, 315));
    cmbNumCoeffs->setToolTip("When changing the number of coefficients the graph will be centered on the current marker location.");

    fraMarker = addFrame(fraHolder, "fraMarker", "Marker", twipsRect(3420, 0, 4320, 1740));
    // A toggle: its Value() decides whether the marker controls are shown.
    btnMarker = addButton(fraMarker, "btnMarker", "Marker", common::GraphicButton::styleToggle, twipsRect(300, 330, 1005, 405));
    btnFindPeak = addButton(fraMarker, "btnFindPeak", "Find Peak", 0, twipsRect(300, 960, 1005, 405));
    chkGrid = addCheck(fraMarker, "chkGrid", "Show Grid", twipsRect(1560, 405, 1500, 255));
    // Checked at start, like the graph state's grid default.
    chkGrid->setChecked(true);
    optFindPeak[0] = named(new QRadioButton("In Current Display", fraMarker), "optFindPeak(0)");
    optFindPeak[0]->setGeometry(twipsRect(1560, 900, 2640, 255));
    // The two radio buttons share fraMarker, so they exclude each other; In Current Display starts
    // selected.
    optFindPeak[0]->setChecked(true);
    optFindPeak[1] = named(new QRadioButton("In All Coefficents", fraMarker), "optFindPeak(1)");
    optFindPeak[1]->setGeometry(twipsRect(1560, 1215, 2640, 255));

    fraButtons = named(new QWidget(this), "fraButtons");
    fraButtons->setGeometry(place(ButtonsDesign));
    chkHideControls = addCheck(fraButtons, "chkHideControls", "Hide Controls", twipsRect(540, 180, 1800, 255));
    btnPrint = addButton(fraButtons, "btnPrint", "Print", 0, twipsRect(4680, 150, 1005, 405));
    btnClose = addButton(fraButtons, "btnClose", "Close", 0, twipsRect(5790, 150, 1005, 405));
}

void FrmCoeffDisp::connectHandlers()
{
    // Each connection has this as its context, so it ends when the window is destroyed.
    connect(&tmrCoeffDisp, &QTimer::timeout, this, [this] { tmrCoeffDisp_Timer(); });
    connect(pbxCoef, &CoefGraph::mouse, this, [this](int16_t buttons, float x) { graph_Mouse(buttons, x); });
    connect(txtMarkerCoef, &common::NumericBox::commit, this, [this] { txtMarkerCoef_Commit(); });
    connect(txtMarkerTime, &common::NumericBox::commit, this, [this] { txtMarkerTime_Commit(); });
    // Only user changes reach these list handlers this way. An index set from code goes through
    // the quiet setters, and the caller runs the handler once.
    connect(cmbFilter, &QComboBox::currentIndexChanged, this, [this] { cmbFilter_Click(); });
    connect(cmbNumCoeffs, &QComboBox::currentIndexChanged, this, [this] { cmbNumCoeffs_Click(); });
    connect(cmbZoom, &QComboBox::currentIndexChanged, this, [this] { cmbZoom_Click(); });
    connect(btnMarker, &common::GraphicButton::clicked, this, [this] { ShowMarkerControls(btnMarker->Value() != 0); });
    connect(btnFindPeak, &common::GraphicButton::clicked, this, [this] { btnFindPeak_Click(); });
    // clicked fires for user clicks only, not for setChecked from code.
    connect(chkHideControls, &QCheckBox::clicked, this, [this] { chkHideControls_Click(); });
    connect(btnPrint, &common::GraphicButton::clicked, this, [this] { btnPrint_Click(); });
    connect(btnClose, &common::GraphicButton::clicked, this, [this] { btnClose_Click(); });
}

// Sets up the window's first state: it centres the window, then records the window's size as its
// minimum and proportions.
void FrmCoeffDisp::Form_Load()
{
    common::CenterForm(this, &master_);
    sizeRule_.remember(this);
    numCoeffsIndex_ = 0;
    zoomIndex_ = 0;
    // The span index, the zoom index and the shown stage restart at 0, so Initialize builds its
    // lists from the first stage.
    master::State().CoefDisplayFilter = 0;
    Initialize();
    // The marker controls start shown. Resize then lays everything out for the current size.
    ShowMarkerControls(true);
    Resize();
}

} // namespace analysis
