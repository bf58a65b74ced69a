/*
 * Maps a stage kind and type to a factory for its configuration window and builds the caption
 * suffix of a slot. The constructor puts itself into the global MasterHooks, the panels'
 * master-form link and the noise-parameter opener, and the destructor puts the previous ones back.
 * active_ tracks the window opened last: ShowConfig replaces it, except for broadband, and opens
 * the new one modally or modelessly by DisplayMode. The recompute points the panels' current slot
 * at each stage, loads and unloads a throwaway window, then restores the slot. Analyser redraw
 * take-overs are counted so that nested ones pair up.
 */
#include "main/config_windows.h"

#include <QCoreApplication>

#include "common/widgets/graphic_button.h"
#include "config/send_config.h"
#include "device/link_state.h"
#include "main/fs_adjust.h"
#include "main/master_control.h"
#include "panels/adaptive/adaptive_panels.h"
#include "panels/adaptive/noise_parms_dialog.h"
#include "panels/adaptive/noise_reducer_panel.h"
#include "panels/curves/graphic_eq_panels.h"
#include "panels/curves/hires_panels.h"
#include "panels/curves/noise_eq_panel.h"
#include "panels/fixed/band_panels.h"
#include "panels/fixed/bandpass_panels.h"
#include "panels/fixed/comb_panels.h"
#include "panels/fixed/cutoff_panels.h"
#include "panels/fixed/lce_panels.h"
#include "panels/fixed/master_state.h"
#include "panels/fixed/multiband_panels.h"
#include "panels/fixed/parametric_panels.h"
#include "panels/spectral/ctl_asif.h"
#include "panels/spectral/ctl_sif.h"
#include "settings/config_model.h"

namespace master {

namespace {

using Maker = std::unique_ptr<panels::ConfigWindow> (*)();

// One instantiation per window type, so the tables hold plain function pointers.
template <class W> std::unique_ptr<panels::ConfigWindow> make() { return std::make_unique<W>(); }

// The window of every type, by type.
const Maker generalWindows[17] = {
    make<panels::Ctl2CH>,   // Ctl2CH
    make<panels::Ctl1CH>,   // Ctl1CH
    make<panels::CtlLPF>,   // CtlLPF
    make<panels::CtlHPF>,   // CtlHPF
    make<panels::CtlBPF>,   // CtlBPF
    make<panels::CtlBSF>,   // CtlBSF
    make<panels::CtlComb>,  // CtlComb
    make<panels::CtlNotch>, // CtlNotch
    make<panels::CtlMNotch>, // CtlMNotch
    make<panels::CtlSlot>,  // CtlSlot
    make<panels::CtlMSlot>, // CtlMSlot
    make<panels::CtlSIF>,   // CtlSIF
    make<panels::CtlHiRes>, // CtlHiRes
    make<panels::Ctl20Ban>, // Ctl20Ban
    make<panels::CtlParEq>, // CtlParEq
    make<panels::CtlSpcht>, // CtlSpcht
    make<panels::CtlLCE>,   // CtlLCE
};
// Like the other two tables, indexed by the type after RecomputedType.
const Maker equaliserWindows[4] = {
    make<panels::CtlEq>, // CtlEq
    make<panels::CtlEDGE>, // CtlEDGE
    make<panels::CtPar2Eq>, // CtPar2Eq
    make<panels::CtlLCE_EQ>, // CtlLCE_EQ
};
const Maker broadbandWindows[3] = {
    make<panels::CtlNoiseReducer>, // CtlNoiseReducer
    make<panels::CtlNoiseEq>, // CtlNoiseEq
    make<panels::CtlASIF>, // CtlASIF
};

// The table is chosen by kind and indexed by the recomputed type, so an unknown type gets its
// replacement type's window.
Maker makerOf(StageKind kind, int16_t type)
{
    const int16_t t = RecomputedType(kind, type);
    switch (kind) {
    case StageKind::Equalizer: return equaliserWindows[t];
    case StageKind::Broadband: return broadbandWindows[t];
    // General falls through to the return after the switch, so a kind outside the enum also gets
    // the general table.
    case StageKind::General: break;
    }
    return generalWindows[t];
}

panels::SlotKind slotKindOf(StageKind kind)
{
    switch (kind) {
    case StageKind::Equalizer: return panels::SlotKind::Equaliser;
    case StageKind::Broadband: return panels::SlotKind::Broadband;
    case StageKind::General: break;
    }
    return panels::SlotKind::General;
}

// Returns a reference into the model, so RecomputeStage can write the kept type back.
int16_t& typeOf(StageKind kind, int slot)
{
    settings::ConfigModel& m = settings::Model();
    switch (kind) {
    case StageKind::Equalizer: return m.EqType[slot];
    case StageKind::Broadband: return m.BbType[slot];
    case StageKind::General: break;
    }
    return m.StageType[slot];
}

// The spectral inverse and ASIF windows take the analyser over: they always open modally over
// the main window.
bool opensOverMainWindow(StageKind kind, int16_t type)
{
    // Spectral inverse is matched on the raw type; ASIF is matched on the recomputed type, so any
    // unknown broadband type also opens over the main window.
    return (kind == StageKind::General && type == settings::ftSpectralInverse) ||
           (kind == StageKind::Broadband && RecomputedType(kind, type) == settings::bbAsif);
}

} // namespace

int16_t RecomputedType(StageKind kind, int16_t type)
{
    switch (kind) {
    // A general type of 5 stays 5 and 20 becomes ftRefCanceller. A broadband type of 2 becomes
    // bbAsif.
    case StageKind::General: return type >= 0 && type <= 16 ? type : int16_t{settings::ftRefCanceller};
    case StageKind::Equalizer: return type >= 0 && type <= 2 ? type : int16_t{settings::eqCompressorExpander};
    case StageKind::Broadband: return type == 0 || type == 1 ? type : int16_t{settings::bbAsif};
    }
    return type;
}

std::unique_ptr<panels::ConfigWindow> NewConfigWindow(StageKind kind, int16_t type)
{
    // The caller owns the new window.
    return makerOf(kind, type)();
}

// General slot 5 in unlinked stereo gives " (Right Filter 2)", slot 2 in mono " (Filter 2)".
// Equaliser slot 2 gives " (Right Equalizer)" in every channel mode, and broadband slot 2 " (Right
// Filter 2)".
std::string CaptionSuffix(StageKind kind, int slot, int16_t channelConfig)
{
    const std::string n = std::to_string(slot);
    const bool mono = channelConfig == settings::cmMono;
    const bool linked = channelConfig == settings::cmStereoLinked;
    switch (kind) {
    case StageKind::Equalizer:
        if (slot == 2)
            return " (Right Equalizer)";
        return mono ? " (Mono Equalizer)" : linked ? " (Left/Right Equalizer)" : " (Left Equalizer)";
    case StageKind::Broadband:
        if (slot == 2)
            return " (Right Filter " + n + ")";
        break;
    case StageKind::General:
        if (!mono && slot > 3)
            return " (Right Filter " + std::to_string(slot - 3) + ")";
        break;
    }
    return mono ? " (Filter " + n + ")" : linked ? " (Left/Right Filter " + n + ")" : " (Left Filter " + n + ")";
}

// The whole hook set and the previous link are copied before any hook is replaced, so the
// destructor can restore them.
ConfigWindows::ConfigWindows(MasterControl& window)
    : w_(window), previousHooks_(Hooks()), previousLink_(panels::MasterForm())
{
    panels::setMasterForm(this);
    MasterHooks& hooks = Hooks();
    hooks.openConfigWindow = [this](MasterControl&, StageKind kind, int slot) { btnConfig_Click(kind, slot); };
    hooks.recomputeStages = [this](MasterControl&) {
        ConfigGeneralFilters();
        ConfigBroadbandFilters();
        ConfigEqualizers();
    };
    hooks.recomputeStage = [this](MasterControl&, StageKind kind, int slot) { RecomputeStage(kind, slot); };
    hooks.closeConfigWindow = [this](MasterControl&) { UnloadActiveConfigForm(); };
    hooks.showDisplay = [this](MasterControl&, int16_t mode) { ShowDisplay(mode); };
    // The previous opener is kept before it is replaced, for the destructor.
    previousNoiseParms_ = panels::NoiseParmsWindow();
    panels::NoiseParmsWindow() = [](QWidget* owner) { panels::ShowNoiseParms(owner); };
}

ConfigWindows::~ConfigWindows()
{
    MasterHooks& hooks = Hooks();
    hooks.openConfigWindow = previousHooks_.openConfigWindow;
    hooks.recomputeStages = previousHooks_.recomputeStages;
    hooks.recomputeStage = previousHooks_.recomputeStage;
    hooks.closeConfigWindow = previousHooks_.closeConfigWindow;
    hooks.showDisplay = previousHooks_.showDisplay;
    panels::setMasterForm(previousLink_);
    panels::NoiseParmsWindow() = previousNoiseParms_;
    // data() is null when the window has already deleted itself, and deleting null does nothing.
    delete active_.data();
}

void ConfigWindows::btnConfig_Click(StageKind kind, int slot)
{
    // The window it replaces commits its pending value while the index still names its stage.
    if (kind != StageKind::Broadband)
        UnloadActiveConfigForm();
    // The index is set only after the unload above. The unload in ShowConfig then finds active_
    // cleared and returns.
    panels::CurrentSlot(slotKindOf(kind)) = static_cast<int16_t>(slot);
    ShowConfig(kind, typeOf(kind, slot), CaptionSuffix(kind, slot, settings::Model().ChannelConfig));
}

void ConfigWindows::ShowConfig(StageKind kind, int16_t type, const std::string& suffix)
{
    // Equaliser and general windows replace the one opened last; a broadband window leaves it
    // open. First, so that its unload cannot bring back the main window hidden below.
    if (kind != StageKind::Broadband)
        UnloadActiveConfigForm();
    // Beside a display window the window is modeless, and the display window cannot be closed
    // or printed while it is open.
    const bool modal = State().DisplayMode == 0 || opensOverMainWindow(kind, type);
    // A modal window shows the main window under it; a modeless one hides it.
    if (modal)
        w_.show();
    else
        w_.hide();
    // With no display, the buttons are enabled. With a display and a modeless window they are
    // disabled. A modal window over a display leaves them as they are.
    if (State().DisplayMode == 0)
        EnableDisplayButtons(true);
    else if (!modal)
        EnableDisplayButtons(false);
    std::unique_ptr<panels::ConfigWindow> made = NewConfigWindow(kind, type);
    // Released to a raw pointer: the window deletes itself after unload when shown, and active_
    // clears itself when that happens.
    panels::ConfigWindow* window = made.release();
    active_ = window;
    window->Load();
    window->setWindowTitle(window->designCaption() + QString::fromStdString(suffix));
    if (modal) {
        window->setWindowModality(Qt::ApplicationModal);
        // exec blocks until the window closes, running events meanwhile.
        window->exec();
    } else {
        window->show();
    }
}

void ConfigWindows::UnloadActiveConfigForm()
{
    if (!active_)
        return;
    panels::ConfigWindow* window = active_;
    // Cleared before Unload, so anything the unload sets off sees no active window.
    active_ = nullptr;
    const bool shown = window->isVisible();
    window->Unload();
    // A shown window deletes itself after its unload.
    if (!shown)
        delete window;
}

void ConfigWindows::Recompute(StageKind kind)
{
    // Six general stages, and two each of equaliser and broadband, numbered from 1.
    const int count = kind == StageKind::General ? 6 : 2;
    for (int i = 1; i <= count; ++i) {
        // Timers may run between the stages, but no user input: a click must not open another
        // stage's window while the index points here.
        if (kind == StageKind::General)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        RecomputeStage(kind, i);
    }
}

void ConfigWindows::RecomputeStage(StageKind kind, int slot)
{
    int16_t& index = panels::CurrentSlot(slotKindOf(kind));
    const int16_t saved = index;
    index = static_cast<int16_t>(slot);
    int16_t& type = typeOf(kind, slot);
    // The type is rewritten in the model before the window is made, so a general type of 40 is
    // stored as ftRefCanceller.
    type = RecomputedType(kind, type);
    // This window is never shown and is deleted on leaving the function.
    std::unique_ptr<panels::ConfigWindow> window = NewConfigWindow(kind, type);
    window->Load();
    window->Unload();
    // Afterwards a shown window and the poll see their own slot.
    index = saved;
}

void ConfigWindows::ConfigGeneralFilters() { Recompute(StageKind::General); }

void ConfigWindows::ConfigBroadbandFilters() { Recompute(StageKind::Broadband); }

void ConfigWindows::ConfigEqualizers() { Recompute(StageKind::Equalizer); }

QWidget* ConfigWindows::form() { return &w_; }

common::GraphicButton* ConfigWindows::activeButton(panels::SlotKind kind, int slot)
{
    switch (kind) {
    // The button arrays are indexed from 1; a slot outside the range gives null.
    case panels::SlotKind::Equaliser: return slot >= 1 && slot <= 2 ? w_.btnEqActive[slot] : nullptr;
    case panels::SlotKind::Broadband: return slot >= 1 && slot <= 2 ? w_.btnBroadbandActive[slot] : nullptr;
    case panels::SlotKind::General: break;
    }
    return slot >= 1 && slot <= 6 ? w_.btnFilterActive[slot] : nullptr;
}

common::GraphicButton* ConfigWindows::clearButton(int stage)
{
    return stage >= 1 && stage <= 6 ? w_.btnFilterClear[stage] : nullptr;
}

common::GraphicButton* ConfigWindows::adaptButton(int stage)
{
    return stage >= 1 && stage <= 6 ? w_.btnFilterAdapt[stage] : nullptr;
}

void ConfigWindows::ShowFSAdjust(QWidget* owner) { master::ShowFSAdjust(owner); }

void ConfigWindows::DisplayThisFilter()
{
    // Only while the coefficient display is the active display and exists.
    if (State().DisplayMode == 1 && w_.CoeffDisplay())
        w_.CoeffDisplay()->DisplayFilter(State().CurrentStage);
}

void ConfigWindows::EnableDisplayButtons(bool enabled)
{
    for (DisplayWindow* display : {w_.SpecDisplay(), w_.CoeffDisplay()})
        if (display)
            display->EnableCloseAndPrint(enabled);
}

void ConfigWindows::ShowDisplay(int16_t display)
{
    MasterState& st = State();
    settings::AnalyzerSettings& settingsOfAnalyser = settings::Model().SpecSettings;
    DisplayWindow* analyser = w_.SpecDisplay();
    DisplayWindow* coefficients = w_.CoeffDisplay();
    // The two buttons mirror the choice; any value other than 1 or 2 clears both.
    w_.btnCoeffDisplay->setValue(display == 1 ? 1 : 0);
    w_.btnSpecAnalyzer->setValue(display == 2 ? 1 : 0);
    switch (display) {
    case 1:
        // The other display is hidden and stopped before this one starts.
        if (analyser)
            analyser->HideAndStop();
        st.DisplayMode = 1;
        settingsOfAnalyser.run = 1;
        settingsOfAnalyser.clearAverager = 1;
        if (coefficients)
            coefficients->ShowAndStart();
        break;
    case 2:
        if (coefficients)
            coefficients->HideAndStop();
        st.DisplayMode = 2;
        settingsOfAnalyser.run = 1;
        if (analyser) {
            analyser->PressRun();
            analyser->ShowAndStart();
        }
        break;
    // Covers 0 and any unknown value.
    default:
        for (DisplayWindow* d : {analyser, coefficients})
            if (d)
                d->HideAndStop();
        st.DisplayMode = 0;
        settingsOfAnalyser.run = 1;
        settingsOfAnalyser.clearAverager = 1;
        // Icon tag "1" when the link is connected, "2" otherwise.
        w_.setIconTag(device::Link().Connected ? "1" : "2");
        break;
    }
    // The next tick sends the analyser settings with the other pending values.
    config::RefreshCountdown() = 5;
}

void ConfigWindows::DisplayMasterControl()
{
    // Only the modeless case hides the main window beside a display, so only then is there
    // something to bring back.
    if (State().DisplayMode != 0 && w_.isHidden()) {
        w_.show();
        w_.activateWindow();
        w_.setFocus();
        // The main window is back: the display window may be closed and printed again.
        EnableDisplayButtons(true);
    }
}

// Take-overs nest (a full configuration loads the stages' windows hidden while a spectral
// window is open): the first stops the redraw and the last one given back starts it again.
void ConfigWindows::SuspendAnalyzerRedraw()
{
    // The post-increment makes only the first take-over suspend: 0 becomes 1 and suspends, 1
    // becomes 2 and returns.
    if (analyserBorrowers_++ > 0)
        return;
    if (DisplayWindow* analyser = w_.SpecDisplay())
        analyser->SuspendRedraw();
}

void ConfigWindows::ResumeAnalyzerRedraw()
{
    // An unpaired resume at 0 does nothing. From 2 the count drops to 1 and returns; only 1 to 0
    // resumes the redraw.
    if (analyserBorrowers_ == 0 || --analyserBorrowers_ > 0)
        return;
    if (DisplayWindow* analyser = w_.SpecDisplay())
        analyser->ResumeRedraw();
}

} // namespace master
