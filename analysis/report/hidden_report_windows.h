// The report's windows in the running program: the main window read by name, configuration windows
// of the stage's type created and loaded hidden for a slot, and the section dialogs.
#pragma once

#include "analysis/report/report_windows.h"
#include "analysis/report/widget_reader.h"

namespace master {
class MasterControl;
}

namespace analysis {

class HiddenReportWindows : public ReportWindows {
public:
    explicit HiddenReportWindows(master::MasterControl& master);

    ControlReader& Main() override { return main_; }
    std::unique_ptr<ControlReader> Open(const std::string& windowClass, ReportSlot kind, int slot) override;
    bool AnalyserShown() override;

private:
    master::MasterControl& master_;
    WidgetReader main_;
};

} // namespace analysis
