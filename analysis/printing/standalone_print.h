// The Print button of a display window: the printer dialog, then the page as a document of its
// own on the chosen printer; a page that did not print completely gives one "Print Error" box.
#pragma once

#include "analysis/printing/print_surface.h"

#include <cstdint>
#include <functional>
#include <string>

class QString;
class QWidget;

namespace analysis {

// A page as a document of its own, each page headed with the page total given.
using StandaloneDocument = std::function<bool(PrintSurface& printer, int16_t totalPages)>;

// A print error's text, followed by why a PDF file was not saved when that is the cause.
std::string WithPrintFailure(const std::string& errorText, const std::string& fileFailure);
// The line that tells the user why the pages of a print could not be counted.
std::string CountFailureText(const std::string& why);

// Cancel in the dialog prints nothing and shows nothing. Once a printer is chosen, read gives the
// document as the window shows it then; it is printed on a scratch copy of the printer to count
// its pages, then on the printer. documentName names the print job. lastPdf is the PDF file this
// page was printed to last: the dialog proposes it, never the file another print left in the
// printer, and keeps the new one; before the first print it proposes documentName + ".pdf".
void PrintStandalonePage(QWidget* parent, const QString& documentName, QString& lastPdf,
                         const std::function<StandaloneDocument()>& read, const std::string& errorText);

} // namespace analysis
