/*
 * Builds the PageContext for a print at the moment it is called. It reads the settings model, the
 * main window's bandwidth and config lists, its stage-count button, the sample rate and the
 * program's version. Date and time come from a clock that setPrintClock can replace, with the
 * system time used while none is set.
 */
#include "analysis/printing/page_context_source.h"

#include "common/message_box.h"
#include "device/link_state.h"
#include "main/app_version.h"
#include "main/master_control.h"
#include "settings/config_model.h"
#include "settings/conversions.h"
#include "settings/dsp_limits.h"

#include <QComboBox>
#include <QLocale>
#include <QRadioButton>

namespace analysis {

namespace {

PrintClock& clock()
{
    // The clock is empty until setPrintClock stores one.
    static PrintClock current;
    return current;
}

QDateTime now()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

// The system's long time format without the time zone.
std::string timeText(const QTime& time)
{
    const QLocale locale;  // the system's, unless a test fixed another
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The time-zone field 't' is dropped and the spaces left around it are trimmed. For example,
    // "h:mm:ss AP t" becomes "h:mm:ss AP".
    format.remove(QLatin1Char('t'));
    return locale.toString(time, format.trimmed()).toStdString();
}

} // namespace

PageContext CurrentPageContext(const master::MasterControl& master)
{
    const settings::ConfigModel& m = settings::Model();
    PageContext c;
    c.description = m.SetupDescription;
    c.topFrequency = settings::GetSpectrumTopFreqText(m.BandwidthIndex);
    c.bandwidthText = master.cmbBandwidth->currentText().toStdString();
    c.configText = master.cmbConfig->currentText().toStdString();
    // Buttons are keyed from 0, so 3 stages look up button 2. Without that button, numFiltersText
    // stays empty.
    const long button = m.NumFilters - 1;
    if (master.optNumFilters.contains(button))
        c.numFiltersText = master.optNumFilters[button]->text().toStdString();
    c.sampleRate = config::Limits().SampleRate;
    c.adaptEnabled = m.AdaptEnabled;
    c.procEnabled = m.ProcEnabled;
    c.appTitle = common::AppTitle();
    c.versionMajor = master::AppMajor;
    c.versionMinor = master::AppMinor;
    const QDateTime at = now();
    c.date = QLocale().toString(at.date(), QLocale::ShortFormat).toStdString();
    c.time = timeText(at.time());
    return c;
}

ReportGraphSource CurrentReportGraphSource()
{
    const settings::ConfigModel& m = settings::Model();
    return {m, config::Limits().SampleRate, settings::GetSpectrumTopFreqText(m.BandwidthIndex)};
}

PrintClock setPrintClock(PrintClock next)
{
    // The previous clock is returned so a caller can put it back afterwards.
    PrintClock previous = std::move(clock());
    clock() = std::move(next);
    return previous;
}

} // namespace analysis
