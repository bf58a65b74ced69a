// The unit's analyser as a spectral window borrows it: Take saves the analyser settings, the
// display mode and the ASIF trace range, stops the analyser window's redraw and asks for the
// window's spectra (display mode 3); GiveBack restores them. A window the user saw leaves
// averaging exponential, as he last saw it; one loaded only to read its values (the recompute,
// the report) changes nothing of the analyser but the clear request.
//
// What the poll holds of a trace is the window's own only once it has read the trace since the
// window pointed it (Take, TracePointed): until then it may show another tap point, or what a
// start without the unit left. A link that closes or a unit that stops answering drops the
// reading; the next one must follow the unit's next answers.
#pragma once

#include "settings/config_model.h"

#include <QObject>
#include <array>
#include <cstdint>

class QWidget;

namespace panels {

// What a window holds of a trace of the borrowed analyser.
enum class TraceReading {
    Read,     // the poll has read it since the window pointed it, the unit answering since
    Awaited,  // the unit answers, but no reading has come yet
    Offline,  // no link to the unit
    Silent,   // the port is open but the unit does not answer
};

// What the link lets a window hold of what the unit sends: Read while the unit answers.
TraceReading LinkReading();

// Why a window shows no trace of the analyser, in the middle of its plot: empty for a trace read,
// and for a silent unit, whose note the plot draws itself.
const char* MissingTraceNote(TraceReading reading);

class AnalyzerTakeOver : public QObject {
public:
    // Watches window for its first show.
    explicit AnalyzerTakeOver(QWidget* window);
    ~AnalyzerTakeOver() override;

    // The analyser settings for the window to set up.
    settings::AnalyzerSettings& Take();
    // Does nothing unless taken; also re-arms the refresh countdown and the link state icon.
    void GiveBack();
    bool taken() const { return taken_; }

    // Trace 1 or 2 listens to a new source from now on (the change goes to the unit with the
    // countdown that the window sets with it, before the poll asks for the trace again).
    void TracePointed(int trace);
    // What the window holds of trace 1 or 2 now; a link closed or silent drops the reading.
    TraceReading Reading(int trace);

    // The analyser settings as the user has them once every window has given them back: what
    // the first of the take-overs saved, or the model's while none is active.
    static settings::AnalyzerSettings UsersSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the give-back makes of the settings current.
    settings::AnalyzerSettings givenBack(const settings::AnalyzerSettings& current) const;

    settings::AnalyzerSettings saved_{};
    int16_t savedDisplayMode_ = 0;
    int16_t savedAsifTraceRange_ = 0;
    // The poll's count of readings of each trace (SpectrumReads) when the window's own began.
    std::array<uint32_t, 2> readsBefore_{};
    bool taken_ = false;
    bool everShown_ = false;
};

// While it lives, the model holds the user's analyser settings in place of borrowed ones, so that
// what is saved meanwhile is his.
class UsersAnalyzerSettingsInPlace {
public:
    UsersAnalyzerSettingsInPlace();
    ~UsersAnalyzerSettingsInPlace();
    UsersAnalyzerSettingsInPlace(const UsersAnalyzerSettingsInPlace&) = delete;
    UsersAnalyzerSettingsInPlace& operator=(const UsersAnalyzerSettingsInPlace&) = delete;

private:
    settings::AnalyzerSettings current_;
};

} // namespace panels
