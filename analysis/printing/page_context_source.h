// The page context and report graph data as the program holds them at the moment of printing:
// the model, the main window's lists and the clock.
#pragma once

#include "analysis/printing/page_context.h"
#include "analysis/printing/report_graphs.h"

#include <QDateTime>
#include <functional>

namespace master {
class MasterControl;
}

namespace analysis {

PageContext CurrentPageContext(const master::MasterControl& master);
ReportGraphSource CurrentReportGraphSource();

// The date and time printed on pages; tests fix them. Returns the previous clock.
using PrintClock = std::function<QDateTime()>;
PrintClock setPrintClock(PrintClock clock);

} // namespace analysis
