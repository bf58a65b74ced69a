/*
 * Borrows the unit's analyser for a spectral window and hands it back. Take saves the analyser
 * settings, the display mode and the ASIF trace range once per borrowing, and notes the first
 * take-over; UsersSettings reports that one's saved record while take-overs nest. GiveBack
 * restores the saved values through givenBack. Reading compares the poll's per-trace read counts
 * with those noted at Take or TracePointed.
 */
#include "panels/spectral/analyzer_take_over.h"

#include "config/analyzer.h"
#include "config/send_config.h"
#include "device/link_state.h"
#include "device/main_window_services.h"
#include "device/polls.h"
#include "panels/fixed/config_window.h"
#include "panels/fixed/master_state.h"

#include <QEvent>
#include <QWidget>

namespace panels {

namespace {

// Take-overs nest (a full configuration loads the stages' windows hidden while a spectral window
// is open): the first one taken holds the user's settings.
const AnalyzerTakeOver*& firstTaken()
{
    // One pointer shared by all take-overs; GiveBack and the destructor clear it when it names
    // their own object.
    static const AnalyzerTakeOver* first = nullptr;
    return first;
}

std::size_t traceIndex(int trace) { return trace == 2 ? 1 : 0; }

} // namespace

// Parented to the window, so Qt deletes it with the window; the filter only notes the first Show.
AnalyzerTakeOver::AnalyzerTakeOver(QWidget* window) : QObject(window) { window->installEventFilter(this); }

AnalyzerTakeOver::~AnalyzerTakeOver()
{
    if (firstTaken() == this)
        firstTaken() = nullptr;
}

bool AnalyzerTakeOver::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Show)
        everShown_ = true;
    return false;
}

settings::AnalyzerSettings& AnalyzerTakeOver::Take()
{
    settings::AnalyzerSettings& a = settings::Model().SpecSettings;
    // Only the first Take of a borrowing saves, so a repeated Take keeps the settings from before
    // the window changed them.
    if (!taken_) {
        if (MasterLink* master = MasterForm())
            master->SuspendAnalyzerRedraw();
        saved_ = a;
        savedDisplayMode_ = master::State().DisplayMode;
        // An ASIF window loaded hidden sets the range that a shown one asks the unit for.
        savedAsifTraceRange_ = device::Status().AsifTraceRange;
        if (!firstTaken())
            firstTaken() = this;
    }
    master::State().DisplayMode = 3;
    taken_ = true;
    // Both traces count as newly pointed, so Reading gives Awaited until the poll has read each of
    // them once more.
    TracePointed(1);
    TracePointed(2);
    return a;
}

void AnalyzerTakeOver::TracePointed(int trace)
{
    readsBefore_[traceIndex(trace)] = master::State().SpectrumReads[traceIndex(trace)];
}

const char* MissingTraceNote(TraceReading reading)
{
    switch (reading) {
    case TraceReading::Offline: return "Not connected: no spectrum read from the unit";
    case TraceReading::Awaited: return "Waiting for the unit's spectrum";
    default: return "";
    }
}

TraceReading LinkReading()
{
    return device::Link().Connected == 0 ? TraceReading::Offline
           : device::UnitSilent()         ? TraceReading::Silent
                                          : TraceReading::Read;
}

TraceReading AnalyzerTakeOver::Reading(int trace)
{
    const std::size_t t = traceIndex(trace);
    const uint32_t reads = master::State().SpectrumReads[t];
    const TraceReading link = LinkReading();
    if (link != TraceReading::Read) {
        readsBefore_[t] = reads;
        return link;
    }
    // While the link is down the baseline follows the count, so a reading counts only if it comes
    // after the unit answers again.
    return reads != readsBefore_[t] ? TraceReading::Read : TraceReading::Awaited;
}

void AnalyzerTakeOver::GiveBack()
{
    if (!taken_)
        return;
    taken_ = false;
    if (firstTaken() == this)
        firstTaken() = nullptr;
    settings::AnalyzerSettings& a = settings::Model().SpecSettings;
    a = givenBack(a);
    master::State().DisplayMode = savedDisplayMode_;
    device::Status().AsifTraceRange = savedAsifTraceRange_;
    if (MasterLink* master = MasterForm())
        master->ResumeAnalyzerRedraw();
    device::MainWindow().setStatusIconTag(device::Link().Connected ? "1" : "2");
    config::RefreshCountdown() = 5;
}

settings::AnalyzerSettings AnalyzerTakeOver::givenBack(const settings::AnalyzerSettings& current) const
{
    settings::AnalyzerSettings a = current;
    // A shown window's settings have the saved ones passed back over them through
    // CopyAnalyzerSettings; a window that was never shown gets the whole saved record.
    if (everShown_)
        config::CopyAnalyzerSettings(a, saved_);
    else
        a = saved_;
    a.clearAverager = 1;
    return a;
}

settings::AnalyzerSettings AnalyzerTakeOver::UsersSettings()
{
    const settings::AnalyzerSettings& current = settings::Model().SpecSettings;
    const AnalyzerTakeOver* first = firstTaken();
    // Only the first take-over's record is the user's; later take-overs saved settings that were
    // already borrowed.
    return first ? first->givenBack(current) : current;
}

UsersAnalyzerSettingsInPlace::UsersAnalyzerSettingsInPlace() : current_(settings::Model().SpecSettings)
{
    settings::Model().SpecSettings = AnalyzerTakeOver::UsersSettings();
}

UsersAnalyzerSettingsInPlace::~UsersAnalyzerSettingsInPlace() { settings::Model().SpecSettings = current_; }

} // namespace panels
