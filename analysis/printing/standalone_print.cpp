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

void PrintStandalonePage(QWidget* parent, const std::function<StandaloneDocument()>& read,
                         const std::string& errorText)
{
    QPrinter* printer = ChoosePrinter(parent);
    if (!printer)
        return;
    const StandaloneDocument document = read();
    bool printed = false;
    std::string failure;
    {
        ScratchPrinter scratch(*printer);
        PainterPrintSurface counter(scratch.printer());
        const int pages = CountPages(counter, [&](PrintSurface& copy) { document(copy, 0); });
        PainterPrintSurface surface(*printer);
        printed = document(surface, static_cast<int16_t>(std::clamp(pages, 1, 32767)));
        failure = surface.fileFailure();
    }
    if (!printed)
        common::MsgBox(WithPrintFailure(errorText, failure), common::vbCritical, "Print Error");
}

} // namespace analysis
