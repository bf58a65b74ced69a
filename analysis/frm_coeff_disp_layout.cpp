// FrmCoeffDisp: layout at every size, Hide Controls, showing, hiding and closing.
#include "analysis/frm_coeff_disp.h"

#include "analysis/coef_graph.h"
#include "analysis/frm_coeff_disp_geometry.h"
#include "analysis/rules/scaled_font.h"
#include "common/message_box.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "main/master_control.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <cmath>

namespace analysis {

using namespace coefdisp;

namespace {

// Resize multiplies the window's pixel height by this before passing it to GetScaledFontSize with
// DesignHeight; a 400-pixel window gives 6000.
constexpr int TwipsPerPixel = 15;

// Rounds to the nearest whole pixel, with halves going away from zero: 2.5 gives 3 and -2.5 gives
// -3.
int px(double v) { return static_cast<int>(std::lround(v)); }

} // namespace

// The redraw timer starts before the window appears. raise() then brings the window above the
// others, even when it was already shown.
void FrmCoeffDisp::ShowAndStart()
{
    tmrCoeffDisp.start();
    show();
    raise();
}

// Stopping the timer ends the periodic redraws until the window is shown or activated again.
void FrmCoeffDisp::HideAndStop()
{
    // However the window goes (its close box, Close, the main window's button), a value typed
    // into it counts, as leaving the box would make it. A box left unedited commits nothing.
    for (common::NumericBox* box : findChildren<common::NumericBox*>())
        box->commitEdit();
    tmrCoeffDisp.stop();
    hide();
}

// closeEvent reads btnClose's enabled state. Disabling Close here therefore also makes the
// window's own close box refuse to close it.
void FrmCoeffDisp::EnableCloseAndPrint(bool enabled)
{
    btnPrint->setEnabled(enabled);
    btnClose->setEnabled(enabled);
}

// The base handler runs first so Qt's own activation handling is kept. Only activation of a shown
// window restarts the timer, because a redraw may have been stopped by HideAndStop or by printing.
void FrmCoeffDisp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
        tmrCoeffDisp.start();
        chkHideControls->setFocus();
    }
}

// Both routes end in btnClose_Click, so the close box and the Close button hide the window the
// same way. While Close is disabled, the message is shown and the window stays.
void FrmCoeffDisp::closeEvent(QCloseEvent* event)
{
    // The window lives until the shut-down; closing only hides it.
    event->ignore();
    if (!btnClose->isEnabled()) {
        common::MsgBox("You must first close the filter control window before closing the Coefficient Display.",
                       common::vbOKOnly | common::vbInformation, "Closing the Coefficient Display");
        return;
    }
    btnClose_Click();
}

// The window is hidden through the main window's hook, called with master_ and 0. When no hook is
// set, the click does nothing.
void FrmCoeffDisp::btnClose_Click()
{
    if (master::Hooks().showDisplay)
        master::Hooks().showDisplay(master_, 0);
}

void FrmCoeffDisp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Resize();
}

void FrmCoeffDisp::Resize()
{
    // A minimised window keeps its last layout.
    if (isMinimized())
        return;
    // The size is corrected before height() is read, so the font size and the layout both follow
    // the corrected size.
    sizeRule_.correct(this);
    SetDisplayFontSize(GetScaledFontSize(height() * TwipsPerPixel, DesignHeight));
    LayoutControls(chkHideControls->isChecked());
    // The graph is redrawn last, after pbxCoef has its new geometry.
    RedrawGraph();
}

// All five marker labels and all three axis labels take the new size. The axis labels are refitted
// here because LayoutControls, called next by Resize, centres them by their width and height.
void FrmCoeffDisp::SetDisplayFontSize(float points)
{
    QList<QWidget*> row = {txtMarkerTime, txtMarkerCoef, lblMarkerValue, cmbZoom, lblTimeSpan[0], lblTimeSpan[1]};
    for (int i = 0; i <= 2; ++i)
        row.append(lblAxis[i]);
    for (int i = 0; i <= 4; ++i)
        row.append(lblMarker[i]);
    setFontPoints(row, points);
    for (int i = 0; i <= 2; ++i)
        lblAxis[i]->adjustSize();
}

// The marker row keeps its design distance from the holder frame's top, scaled by uy; when hidden,
// the distance is kept from the button frame instead. MarkerRow must give the widgets of row in
// the same order, with at most eleven entries.
void FrmCoeffDisp::LayoutControls(bool hidden)
{
    const double ux = static_cast<double>(width()) / DesignWidth;  // pixels per unit across
    const double uy = static_cast<double>(height()) / DesignHeight; // and down
    fraButtons->move((width() - fraButtons->width()) / 2, height() - fraButtons->height());
    fraHolder->move((width() - fraHolder->width()) / 2, fraButtons->y() - fraHolder->height());
    const int reference = hidden ? fraButtons->y() : fraHolder->y();

    QWidget* row[] = {lblTimeSpan[0], lblMarker[0], txtMarkerTime, lblMarker[1], lblMarker[2], txtMarkerCoef,
                      lblMarker[3],   lblMarkerValue, lblMarker[4], cmbZoom,    lblTimeSpan[1]};
    for (std::size_t i = 0; i < MarkerRow.size(); ++i) {
        const DesignPlace& p = MarkerRow[i];
        // Example: with uy = 1.5 and a design gap of 400 between HolderDesign.top and p.top, the
        // widget is placed 600 pixels above the reference.
        row[i]->setGeometry(px(p.left * ux), px(reference - (HolderDesign.top - p.top) * uy), px(p.width * ux),
                            px(p.height * uy));
    }

    const int graphTop = px(GraphDesign.top * uy);
    // This reads txtMarkerTime's y, which the loop above has just set, so the row must be laid out
    // first. The height of at least 1 keeps the graph a real widget in a very short window.
    const int graphBottom = px(txtMarkerTime->y() - GraphGapAboveMarkerRow * uy);
    pbxCoef->setGeometry(px(GraphDesign.left * ux), graphTop, px(GraphDesign.width * ux), std::max(graphBottom - graphTop, 1));

    // The value labels centred on the graph's top edge, middle and bottom edge.
    const int centre = pbxCoef->x() / 2;
    for (int i = 0; i <= 2; ++i) {
        const double line = pbxCoef->y() + i * pbxCoef->height() / 2.0;
        lblAxis[i]->move(centre - lblAxis[i]->width() / 2, px(line - lblAxis[i]->height() / 2.0));
    }
}

// Hiding the holder moves the marker row down to the button frame. The graph's bottom follows the
// row, so the graph grows into the freed room.
void FrmCoeffDisp::chkHideControls_Click()
{
    fraHolder->setVisible(!chkHideControls->isChecked());
    LayoutControls(chkHideControls->isChecked());
}

} // namespace analysis
