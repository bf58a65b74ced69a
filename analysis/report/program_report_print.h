// The setup report printed by the running program: on the current printer, its pages counted
// on a scratch copy of that printer, its graphs from the model and the display windows.
#pragma once

#include "analysis/printing/page_context.h"
#include "analysis/report/report_printer.h"
#include "device/link_state.h"

#include <map>
#include <optional>
#include <string>

namespace master {
class MasterControl;
}

namespace analysis {

class ProgramReportGraphs : public ReportGraphPrinter {
public:
    explicit ProgramReportGraphs(master::MasterControl& master);

    bool Analyser(PrintSurface& printer, int16_t totalPages) override;
    bool ShowsCoefficients(int stage) override;
    bool Coefficients(PrintSurface& printer) override;
    bool Sif(PrintSurface& printer, int stage) override;
    bool Asif(PrintSurface& printer, int slot) override;
    bool Curve(PrintSurface& printer, int index, bool isEqualizer) override;

private:
    master::MasterControl& master_;
    PageContext context_;
    // The ASIF trace of each slot printed, read from the unit once for the count and the print.
    std::map<int, std::optional<device::AsifFilterTrace>> asifTraces_;
};

// Prints the report on the program's current printer; false when it did not print completely.
// fileFailure tells why a PDF file the printer names was not saved, or why the pages could not
// be counted.
bool PrintSetupReport(master::MasterControl& master, const std::string& report, bool doubleSpaced,
                      std::string& fileFailure);

} // namespace analysis
