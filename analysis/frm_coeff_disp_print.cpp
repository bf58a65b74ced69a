// FrmCoeffDisp: what its printed page reads of the window, and its Print button.
#include "analysis/frm_coeff_disp.h"

#include "analysis/printing/page_context_source.h"
#include "analysis/printing/standalone_print.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "device/link_state.h"
#include "device/polls.h"

#include <QComboBox>
#include <QLabel>

namespace analysis {

// The page reads the window through this value, not through the widgets. coefficients points at
// the live device buffer, so that buffer must outlive the view.
CoefficientPageView FrmCoeffDisp::PageView() const
{
    CoefficientPageView view;
    view.visible = !isHidden();
    view.zoomIndex = cmbZoom->currentIndex();
    view.cmbNumCoeffs = cmbNumCoeffs->currentText().toStdString();
    view.cmbFilter = cmbFilter->currentText().toStdString();
    view.lblAxisTop = lblAxis[0]->text().toStdString();
    view.lblAxisBottom = lblAxis[2]->text().toStdString();
    view.lblTimeSpanLeft = lblTimeSpan[0]->text().toStdString();
    view.lblTimeSpanRight = lblTimeSpan[1]->text().toStdString();
    view.txtMarkerTime = txtMarkerTime->text().toStdString();
    view.txtMarkerCoef = txtMarkerCoef->text().toStdString();
    view.marker = btnMarker->Value() != 0;
    view.graphStartCoef = GetGraphStartCoef();
    view.coefficients = &device::Status().CoefBuffer;
    const device::DataAsShown taps = TapsAsShown();
    view.drawn = taps.drawn;
    view.note = taps.note;
    return view;
}

// The timer stops so no redraw changes the window while it prints. It restarts only if it was
// running before.
void FrmCoeffDisp::btnPrint_Click()
{
    // No redraw while the page prints.
    const bool running = tmrCoeffDisp.isActive();
    tmrCoeffDisp.stop();
    // The page counts and draws the stage's present size.
    FollowFilterSize();
    PrintStandalonePage(
        this, QStringLiteral("Coefficient Display"), printedPdf_,
        [this]() -> StandaloneDocument {
            // The context and view are captured when the document is built. Each run only sets
            // totalPages, which is why the lambda is mutable.
            return [context = CurrentPageContext(master_), view = PageView()](PrintSurface& printer,
                                                                              int16_t totalPages) mutable {
                context.totalPages = totalPages;
                return PrintCoefficientDisplay(printer, context, view, true);
            };
        },
        "Error printing coefficient display, check printer.");
    if (running)
        tmrCoeffDisp.start();
}

} // namespace analysis
