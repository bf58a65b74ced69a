// The unit's analyser as a spectral window borrows it: Take saves the analyser settings, the
// display mode and the ASIF trace range, stops the analyser window's redraw and asks for the
// window's spectra (display mode 3); GiveBack restores them. A window the user saw leaves
// averaging exponential, as he last saw it; one loaded only to read its values (the recompute,
// the report) changes nothing of the analyser but the clear request.
#pragma once

#include "settings/config_model.h"

#include <QObject>
#include <cstdint>

class QWidget;

namespace panels {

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
