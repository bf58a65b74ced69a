#include "analysis/report/current_report.h"

#include "analysis/report/hidden_report_windows.h"
#include "analysis/report/report_state_guard.h"
#include "analysis/report/setup_report.h"
#include "common/message_box.h"
#include "config/dsp_limits.h"
#include "main/app_version.h"
#include "settings/config_model.h"

#include <QLocale>

namespace analysis {

namespace {

ReportClock& clock()
{
    static ReportClock current;
    return current;
}

// The long time format without the time zone, in the default locale (the system's, unless a test
// fixed another).
std::string timeText(const QTime& time)
{
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return locale.toString(time, format.trimmed()).toStdString();
}

} // namespace

bool BuildCurrentSetupReport(master::MasterControl& master, std::string& text)
{
    const QDateTime now = clock() ? clock()() : QDateTime::currentDateTime();
    const ReportStateGuard guard;
    HiddenReportWindows windows(master);
    const ReportContext context{settings::Model(),
                                config::Limits().SampleRate,
                                common::AppTitle(),
                                master::AppMajor,
                                master::AppMinor,
                                QLocale().toString(now.date(), QLocale::ShortFormat).toStdString(),
                                timeText(now.time())};
    return BuildSetupReport(text, context, windows);
}

ReportClock setReportClock(ReportClock next)
{
    ReportClock previous = std::move(clock());
    clock() = std::move(next);
    return previous;
}

} // namespace analysis
