#include "analysis/printing/standalone_print.h"

#include "analysis/printing/page_counter.h"
#include "analysis/printing/painter_print_surface.h"
#include "analysis/printing/printer_choice.h"
#include "common/message_box.h"

#include <QPrinter>

#include <algorithm>

namespace analysis {

std::string WithPrintFailure(const std::string& errorText, const std::string& fileFailure)
{
    return fileFailure.empty() ? errorText : errorText + "\n\n" + fileFailure;
}

std::string CountFailureText(const std::string& why)
{
    return "The pages could not be counted: " + why + ".";
}

void PrintStandalonePage(QWidget* parent, const QString& documentName, QString& lastPdf,
                         const std::function<StandaloneDocument()>& read, const std::string& errorText)
{
    QPrinter& current = CurrentPrinter();
    // Without a file of its own the dialog proposes the document's name + ".pdf", which differs
    // from the other display's; the print queue shows the same name for the job.
    current.setDocName(documentName);
    // Enter in the dialog must not overwrite another print's file with this page.
    if (!current.outputFileName().isEmpty() && current.outputFileName() != lastPdf)
        current.setOutputFileName(lastPdf);
    QPrinter* printer = ChoosePrinter(parent);
    if (!printer)
        return;
    if (!printer->outputFileName().isEmpty())
        lastPdf = printer->outputFileName();
    const StandaloneDocument document = read();
    bool printed = false;
    std::string failure;
    {
        ScratchPrinter scratch(*printer);
        PainterPrintSurface counter(scratch.printer());
        std::string why;
        const std::optional<int> pages = CountPages(counter, [&](PrintSurface& copy) { document(copy, 0); }, &why);
        if (pages) {
            PainterPrintSurface surface(*printer);
            printed = document(surface, static_cast<int16_t>(std::clamp(*pages, 1, 32767)));
            failure = surface.fileFailure();
        } else {
            failure = CountFailureText(why);
        }
    }
    if (!printed)
        common::MsgBox(WithPrintFailure(errorText, failure), common::vbCritical, "Print Error");
}

} // namespace analysis
