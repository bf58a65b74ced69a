// The setup report of the running program: built from the main window and hidden windows, with
// every value the hidden loads touch put back afterwards.
#pragma once

#include <QDateTime>
#include <functional>
#include <string>

namespace master {
class MasterControl;
}

namespace analysis {

// Appends the report to text; False when a step failed.
bool BuildCurrentSetupReport(master::MasterControl& master, std::string& text);

// The date and time the report prints; tests fix them. Returns the previous clock.
using ReportClock = std::function<QDateTime()>;
ReportClock setReportClock(ReportClock clock);

} // namespace analysis
