// The configuration windows as the main window opens them: which window belongs to which stage
// type, the caption suffix of a slot, modal or modeless opening beside a display window, and the
// hidden recompute that loads and unloads the window of every stage after a full configuration.
#pragma once

#include "main/master_hooks.h"
#include "panels/fixed/config_window.h"

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace master {

class MasterControl;

// A new window for a stage of the type; an unknown type gets the window of the type the recompute
// keeps for it.
std::unique_ptr<panels::ConfigWindow> NewConfigWindow(StageKind kind, int16_t type);

// The type a stage keeps after the hidden recompute: an unknown general type is the Ref
// Canceller, an unknown broadband type ASIF, an unknown equaliser type the Compressor/Expander.
int16_t RecomputedType(StageKind kind, int16_t type);

// " (Filter 2)", " (Left/Right Equalizer)", ... appended to a window's caption.
std::string CaptionSuffix(StageKind kind, int slot, int16_t channelConfig);

// Installs itself as the main window's link for the configuration windows and in the main
// window's hooks (Config buttons, recompute, display buttons, shut-down); undoes both when it goes.
class ConfigWindows : public panels::MasterLink {
public:
    explicit ConfigWindows(MasterControl& window);
    ~ConfigWindows() override;
    ConfigWindows(const ConfigWindows&) = delete;
    ConfigWindows& operator=(const ConfigWindows&) = delete;

    // A stage's Config button.
    void btnConfig_Click(StageKind kind, int slot);

    // The hidden recompute of every stage of a kind.
    void ConfigGeneralFilters();
    void ConfigBroadbandFilters();
    void ConfigEqualizers();
    // The hidden recompute of one stage: its window loads and unloads, applying its rules.
    void RecomputeStage(StageKind kind, int slot);

    // The configuration window opened last, while it lives.
    panels::ConfigWindow* ActiveConfigForm() const { return active_; }
    void UnloadActiveConfigForm();

    // Switches the display windows: 0 none, 1 coefficient display, 2 spectrum analyser.
    void ShowDisplay(int16_t display);

    // panels::MasterLink
    QWidget* form() override;
    common::GraphicButton* activeButton(panels::SlotKind kind, int slot) override;
    void DisplayThisFilter() override;
    void DisplayMasterControl() override;
    common::GraphicButton* clearButton(int stage) override;
    void SuspendAnalyzerRedraw() override;
    void ResumeAnalyzerRedraw() override;
    common::GraphicButton* adaptButton(int stage) override;
    void ShowFSAdjust(QWidget* owner) override;

private:
    void ShowConfig(StageKind kind, int16_t type, const std::string& suffix);
    void Recompute(StageKind kind);
    void EnableDisplayButtons(bool enabled);

    MasterControl& w_;
    QPointer<panels::ConfigWindow> active_;
    MasterHooks previousHooks_;
    panels::MasterLink* previousLink_;
    std::function<void(QWidget*)> previousNoiseParms_;
    int analyserBorrowers_ = 0;  // take-overs of the analyser in force
};

} // namespace master
