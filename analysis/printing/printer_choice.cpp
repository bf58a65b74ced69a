#include "analysis/printing/printer_choice.h"

#include <QPrintDialog>
#include <QPrinter>

namespace analysis {

namespace {

QPrinter* showPrintDialog(QWidget* parent)
{
    QPrintDialog dialog(&CurrentPrinter(), parent);
    // One page of a display: no selection and no page range to choose.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted ? &CurrentPrinter() : nullptr;
}

PrinterChooser& chooser()
{
    static PrinterChooser current;
    return current;
}

} // namespace

QPrinter& CurrentPrinter()
{
    // Lives until the program ends, like the system's printer object.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

void UsePrintQueue(QPrinter& printer, const QString& name)
{
    printer.setOutputFileName({});
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
}

QPrinter* ChoosePrinter(QWidget* parent)
{
    return chooser() ? chooser()(parent) : showPrintDialog(parent);
}

PrinterChooser setPrinterChooser(PrinterChooser next)
{
    PrinterChooser previous = std::move(chooser());
    chooser() = std::move(next);
    return previous;
}

} // namespace analysis
