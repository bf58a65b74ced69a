/*
 * Prints the setup report on the current printer. PrintSetupReport names the job, makes a scratch
 * copy of the printer, and hands PrintReport a counting surface on that copy and a printing
 * surface on the printer itself, together with a ProgramReportGraphs. ProgramReportGraphs draws
 * each graph the report asks for: spectrum and coefficient graphs from the display windows, the
 * others from the current report graph source. Its page context is read once on construction. ASIF
 * traces are read from the unit at most once per slot, so the counting pass and the printing pass
 * draw the same trace.
 */
#include "analysis/report/program_report_print.h"

#include "analysis/printing/page_context_source.h"
#include "analysis/printing/painter_print_surface.h"
#include "analysis/printing/printer_choice.h"
#include "analysis/printing/coefficient_page.h"
#include "analysis/printing/report_graphs.h"
#include "analysis/printing/spectrum_page.h"
#include "analysis/printing/standalone_print.h"
#include "analysis/frm_coeff_disp.h"
#include "analysis/spec_disp.h"
#include "device/polls.h"
#include "main/master_control.h"
#include "panels/fixed/master_state.h"

#include <QPrinter>

namespace analysis {

namespace {

bool shown(const master::DisplayWindow* display)
{
    // A null display, or one that is not a widget, counts as hidden.
    const auto* widget = dynamic_cast<const QWidget*>(display);
    return widget && !widget->isHidden();
}

} // namespace

ProgramReportGraphs::ProgramReportGraphs(master::MasterControl& master)
    : master_(master), context_(CurrentPageContext(master))
{
}

bool ProgramReportGraphs::Analyser(PrintSurface& printer, int16_t totalPages)
{
    const auto* analyser = dynamic_cast<const SpecDisp*>(master_.SpecDisplay());
    if (!analyser)
        return true;  // no analyser window: nothing to print, as for a hidden one
    // A copy carries the total for the analyser page, and context_ stays as it was for the
    // coefficient page.
    PageContext context = context_;
    context.totalPages = totalPages;
    return PrintSpectrumAnalyzer(printer, context, analyser->PageView(), false);
}

bool ProgramReportGraphs::ShowsCoefficients(int stage)
{
    // The filter index is one lower than the stage number: filter 0 matches stage 1.
    return shown(master_.CoeffDisplay()) && master::State().CoefDisplayFilter + 1 == stage;
}

bool ProgramReportGraphs::Coefficients(PrintSurface& printer)
{
    auto* display = dynamic_cast<FrmCoeffDisp*>(master_.CoeffDisplay());
    if (!display)
        return true;  // no coefficient display: nothing to print, as for a hidden one
    // The graph's title counts the stage's present size, as the report's filter size does.
    display->FollowFilterSize();
    return PrintCoefficientDisplay(printer, context_, display->PageView(), false);
}

bool ProgramReportGraphs::Sif(PrintSurface& printer, int stage)
{
    return PrintSifGraph(printer, CurrentReportGraphSource(), false, static_cast<int16_t>(stage));
}

bool ProgramReportGraphs::Asif(PrintSurface& printer, int slot)
{
    // What the unit runs now, on the axis the report prints; none offline.
    auto [at, first] = asifTraces_.try_emplace(slot);
    // Slots other than 1 and 2 are never read and keep an empty trace.
    if (first && slot >= 1 && slot <= 2)
        at->second = device::ReadAsifTrace(static_cast<int16_t>(slot), AsifReportRange);
    // An empty trace, whether unread or not returned by the unit, goes on as null.
    const device::AsifFilterTrace* trace = at->second ? &*at->second : nullptr;
    return PrintAsifGraph(printer, CurrentReportGraphSource(), false, static_cast<int16_t>(slot), trace);
}

bool ProgramReportGraphs::Curve(PrintSurface& printer, int index, bool isEqualizer)
{
    return PrintCurveGraph(printer, CurrentReportGraphSource(), false, static_cast<int16_t>(index), isEqualizer);
}

bool PrintSetupReport(master::MasterControl& master, const std::string& report, bool doubleSpaced,
                      std::string& fileFailure)
{
    QPrinter& printer = CurrentPrinter();
    // The job's name in a print queue, not the last display's.
    printer.setDocName(QStringLiteral("Setup Report"));
    // The pages are counted on this copy, so the page count is laid out on the copy rather than on
    // the printer the job goes to.
    ScratchPrinter scratch(printer);
    ProgramReportGraphs graphs(master);
    const PageContext context = CurrentPageContext(master);
    const ReportPrintJob job{report, doubleSpaced, context.description, context.date, graphs};
    PainterPrintSurface counter(scratch.printer());
    PainterPrintSurface surface(printer);
    std::string countFailure;
    const bool printed = PrintReport(surface, counter, job, &countFailure);
    // A counting failure takes precedence; only when counting succeeded does the printing
    // surface's reason for a PDF file that was not saved come through.
    fileFailure = countFailure.empty() ? surface.fileFailure() : CountFailureText(countFailure);
    return printed;
}

} // namespace analysis
