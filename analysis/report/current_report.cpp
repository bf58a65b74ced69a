/*
 * Builds the running program's setup report by handing BuildSetupReport a context from the
 * configuration model and the printed pages' details, and a set of hidden windows to read, while a
 * state guard is alive.
 */
#include "analysis/report/current_report.h"

#include "analysis/printing/page_context_source.h"
#include "analysis/report/hidden_report_windows.h"
#include "analysis/report/report_state_guard.h"
#include "analysis/report/setup_report.h"
#include "settings/config_model.h"

namespace analysis {

bool BuildCurrentSetupReport(master::MasterControl& master, std::string& text)
{
    // Title, version, date and time as the printed pages show them.
    const PageContext page = CurrentPageContext(master);
    // Locals are destroyed in reverse order, so the guard outlives the windows below and whatever
    // it restores is restored only after every hidden window has gone.
    const ReportStateGuard guard;
    HiddenReportWindows windows(master);
    const ReportContext context{settings::Model(), static_cast<float>(page.sampleRate), page.appTitle,
                                page.versionMajor, page.versionMinor, page.date, page.time};
    return BuildSetupReport(text, context, windows);
}

} // namespace analysis
