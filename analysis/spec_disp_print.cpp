// The analyser's printed page: what it reads of the window, and the Print button.
#include "analysis/spec_disp.h"

#include "analysis/printing/page_context_source.h"
#include "analysis/printing/spectrum_page.h"
#include "analysis/printing/standalone_print.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "device/link_state.h"
#include "device/polls.h"
#include "settings/config_model.h"

#include <QComboBox>
#include <QLabel>

namespace analysis {

// Control texts, marker state and settings are copied at call time. The trace arrays go in as
// pointers into the device status, so the page reads their bytes when it is drawn.
SpectrumPageView SpecDisp::PageView() const
{
    const settings::AnalyzerSettings& s = settings::Model().SpecSettings;
    SpectrumPageView view;
    view.visible = !isHidden();
    view.cmbBlueSignalSelect = cmbBlueSignalSelect->currentText().toStdString();
    view.txtBlueGain = txtBlueGain->text().toStdString();
    view.cmbYellowSignalSelect = cmbYellowSignalSelect->currentText().toStdString();
    view.txtYellowGain = txtYellowGain->text().toStdString();
    view.txtMarkerFreq = txtMarkerFreq->text().toStdString();
    view.cmbAveragerMode = cmbAveragerMode->currentText().toStdString();
    view.txtAverages = txtAverages->text().toStdString();
    view.markerLine = GetSpecMarkerValue();
    view.marker = btnMarker->Value() != 0;
    view.traceSelect = s.traceSelect;
    view.averagerMode = s.averagerMode;
    view.trace1 = &device::Status().SpecTrace1Data;
    view.trace2 = &device::Status().SpecTrace2Data;
    const device::DataAsShown one = TraceAsShown(1);
    const device::DataAsShown two = TraceAsShown(2);
    view.trace1Drawn = one.drawn;
    view.trace1Note = one.note;
    view.trace2Drawn = two.drawn;
    view.trace2Note = two.note;
    return view;
}

void SpecDisp::btnPrint_Click()
{
    // The redraw goes on while the page prints: the page reads the window as it is now.
    PrintStandalonePage(
        this, QStringLiteral("Spectrum Analyzer"), printedPdf_,
        [this]() -> StandaloneDocument {
            // The factory captures a fresh page context and PageView by value each time it is
            // called. mutable lets each printing call set totalPages on its own captured context.
            return [context = CurrentPageContext(master_), view = PageView()](PrintSurface& printer,
                                                                              int16_t totalPages) mutable {
                // The page count is only known once printing runs, so it is filled in here rather
                // than when the context is taken.
                context.totalPages = totalPages;
                return PrintSpectrumAnalyzer(printer, context, view, true);
            };
        },
        "Error printing Spectrum Analyzer, check printer.");
}

} // namespace analysis
