#include "analysis/printing/standalone_print.h"

#include "analysis/printing/painter_print_surface.h"
#include "analysis/printing/printer_choice.h"
#include "common/message_box.h"

#include <QPrinter>

namespace analysis {

void PrintStandalonePage(QWidget* parent, const std::function<bool(PrintSurface&)>& page, const std::string& errorText)
{
    QPrinter* printer = ChoosePrinter(parent);
    if (!printer)
        return;
    bool printed = false;
    {
        PainterPrintSurface surface(*printer);
        printed = page(surface);
    }
    if (!printed)
        common::MsgBox(errorText, common::vbCritical, "Print Error");
}

} // namespace analysis
