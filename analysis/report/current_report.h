// The setup report of the running program: built from the main window and hidden windows, with
// every value the hidden loads touch put back afterwards. Its date and time come from the clock
// of the printed pages.
#pragma once

#include <string>

namespace master {
class MasterControl;
}

namespace analysis {

// Appends the report to text; False when a step failed.
bool BuildCurrentSetupReport(master::MasterControl& master, std::string& text);

} // namespace analysis
