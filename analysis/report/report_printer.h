// The setup report on paper: the lines in a fixed-pitch font, every page headed with its number
// and the page total, page breaks and graphs where the report's placeholders stand. The total is
// counted by printing the same report on a surface that only counts, so both agree.
#pragma once

#include "analysis/printing/page_counter.h"
#include "analysis/printing/print_surface.h"

#include <cstdint>
#include <optional>
#include <string>

namespace analysis {

// The graphs in place of the placeholders, each printed at the print position inside the report.
class ReportGraphPrinter {
public:
    virtual ~ReportGraphPrinter() = default;
    // New pages the analyser starts carry the report's header with totalPages.
    virtual bool Analyser(PrintSurface& printer, int16_t totalPages) = 0;
    // Whether the coefficient display is shown with general stage n.
    virtual bool ShowsCoefficients(int stage) = 0;
    virtual bool Coefficients(PrintSurface& printer) = 0;
    virtual bool Sif(PrintSurface& printer, int stage) = 0;
    virtual bool Asif(PrintSurface& printer, int slot) = 0;
    virtual bool Curve(PrintSurface& printer, int index, bool isEqualizer) = 0;
};

// Page and graph heights in report lines for the printer's font; 0, after a message box, when
// the printer cannot measure its text.
int16_t CalculateLinesPerPage(const PrintSurface& printer);
int16_t CalculateLinesPerGraph(const PrintSurface& printer);

struct ReportPrintJob {
    const std::string& report;
    bool doubleSpaced = false;
    std::string description;  // the page headers' first line
    std::string date;
    ReportGraphPrinter& graphs;
};

// The pages the report takes: the report printed on counter, which draws nowhere that matters.
// None, with why, when the count could not run to its end.
std::optional<int> CountReportPages(PrintSurface& counter, const ReportPrintJob& job, std::string* why = nullptr);

// Prints the report on printer after counting its pages on counter; the document is always
// ended. False when something did not print, when a placeholder's stage is no stage, or when a
// page cannot hold a graph and its header, or the pages could not be counted (then nothing is
// printed, and countFailure tells why).
bool PrintReport(PrintSurface& printer, PrintSurface& counter, const ReportPrintJob& job,
                 std::string* countFailure = nullptr);

} // namespace analysis
