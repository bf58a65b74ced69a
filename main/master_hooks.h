// The windows the main window opens but does not own: the firmware update window, the two
// display windows, the configuration windows of the stages and the section dialogs. Each is
// installed by the part of the program that builds it; an empty hook means the window is not
// there (its buttons do nothing, the display buttons stay disabled).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace master {

class MasterControl;

// A display window (spectrum analyser or coefficient display) as the main window uses it.
class DisplayWindow {
public:
    virtual ~DisplayWindow() = default;
    // Rebuilds its lists for the current input mode and number of stages.
    virtual void Initialize() = 0;
    // Hides the window and stops its timer.
    virtual void HideAndStop() = 0;
    // Shows the window modeless beside the main window and starts its timer.
    virtual void ShowAndStart() = 0;
    // Its Close and Print buttons: off while a configuration window is open beside it.
    virtual void EnableCloseAndPrint(bool enabled) = 0;
    // Coefficient display: shows the taps of a general stage. Analyser: nothing.
    virtual void DisplayFilter(int stage) = 0;
    // Analyser: its Run button goes down. Coefficient display: nothing.
    virtual void PressRun() = 0;
    // Coefficient display: follows a change of the shown stage's size; true when it rebuilt its
    // lists. Analyser: nothing.
    virtual bool FollowFilterSize() { return false; }
    // Analyser: stops its redraw while a spectral window borrows the analyser, and starts it
    // again; each only while the window is shown. A full configuration meanwhile reaches the
    // user's settings when they are given back. Coefficient display: nothing.
    virtual void SuspendRedraw() {}
    virtual void ResumeRedraw() {}
};

enum class StageKind { General, Broadband, Equalizer };
enum class SectionDialog { Limiter, InputHpf, OutputHpf, Agc };

struct MasterHooks {
    // The firmware update window, shown modally over owner; it runs the whole update.
    std::function<void(QWidget* owner)> firmwareUpdate;
    // The display windows, created hidden at start-up.
    std::function<std::unique_ptr<DisplayWindow>(MasterControl&)> makeSpecDisplay;
    std::function<std::unique_ptr<DisplayWindow>(MasterControl&)> makeCoeffDisplay;
    // The display buttons: switches the display mode (0 none, 1 coefficients, 2 spectrum).
    std::function<void(MasterControl&, int16_t mode)> showDisplay;
    // A stage's Config button: opens the configuration window of the stage's type.
    std::function<void(MasterControl&, StageKind, int slot)> openConfigWindow;
    // Reloads the configuration window of every stage hidden, after every full configuration.
    std::function<void(MasterControl&)> recomputeStages;
    // Reloads the configuration window of one stage hidden, so that its rules hold before a send.
    std::function<void(MasterControl&, StageKind, int slot)> recomputeStage;
    // Closes the configuration window opened last, at shut-down.
    std::function<void(MasterControl&)> closeConfigWindow;
    // The Config buttons of the input and output sections.
    std::function<void(MasterControl&, SectionDialog)> openSectionDialog;
};

// The process-wide hooks.
MasterHooks& Hooks();

} // namespace master
