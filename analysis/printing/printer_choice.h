// The program's current printer and the printer dialog in front of a stand-alone page. The
// dialog is a seam: tests put a PDF printer in its place.
#pragma once

#include <functional>

class QString;

class QPrinter;
class QWidget;

namespace analysis {

// The printer the user chose last; it stays the current one for the next print.
QPrinter& CurrentPrinter();

// Makes the print queue name the printer's output: no output file, the system's own format.
void UsePrintQueue(QPrinter& printer, const QString& name);

// Shows the printer dialog over parent and returns the printer to print on, or null on Cancel.
using PrinterChooser = std::function<QPrinter*(QWidget* parent)>;
QPrinter* ChoosePrinter(QWidget* parent);
// Replaces the dialog; returns the previous one. An empty chooser restores the dialog.
PrinterChooser setPrinterChooser(PrinterChooser chooser);

} // namespace analysis
