// The frame every configuration window is built on. A window edits exactly one slot of the
// configuration model, chosen by the main window's current-slot index, which it reads afresh at
// every event. It holds no model data: every change goes into the model at once, marks the slot
// changed and re-arms the refresh countdown, and the poll tick sends it a moment later.
//
// Life of a window: constructed (registered) -> Load() (filled from the model; the sliders' change
// events store every value back) -> optionally shown and edited -> Unload() -> destroyed
// (unregistered). Load() runs the same whether the window is shown or only loaded hidden.
#pragma once

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/object_registry.h"
#include "common/widgets/twips.h"
#include "settings/config_model.h"

namespace common {
class GraphicButton;
}

namespace panels {

class ParamRow;
struct RowDesign;

enum class SlotKind { General, Equaliser, Broadband };

// What a configuration window needs of the main window. The main window installs itself with
// setMasterForm; without it (tests of a single window) windows centre on the screen and have no
// slot button to mirror.
class MasterLink {
public:
    virtual ~MasterLink() = default;
    // The window to centre on.
    virtual QWidget* form() = 0;
    // The main window's active button of the slot (btnFilterActive, btnEqActive, btnBroadbandActive).
    virtual common::GraphicButton* activeButton(SlotKind kind, int slot) = 0;
    // Selects the current general stage in the coefficient display while that display is shown.
    virtual void DisplayThisFilter() = 0;
    // Shows the main window again when a display window is shown and the main window is hidden.
    virtual void DisplayMasterControl() = 0;
    // The main window's clear button of a general stage (btnFilterClear), if it has one.
    virtual common::GraphicButton* clearButton(int /*stage*/) { return nullptr; }
    // The analyser window stops redrawing while a window reads the spectra in its place, and
    // starts again (each only while the analyser is shown).
    virtual void SuspendAnalyzerRedraw() {}
    virtual void ResumeAnalyzerRedraw() {}
    // The main window's adapt button of a general stage (btnFilterAdapt), if it has one.
    virtual common::GraphicButton* adaptButton(int /*stage*/) { return nullptr; }
    // Shows the "Adjust Maximum Filter Size" dialog modally for the current general stage, owned
    // by the window it was opened from.
    virtual void ShowFSAdjust(QWidget* /*owner*/) {}
};

MasterLink* MasterForm();
void setMasterForm(MasterLink* master);

// The slot a window of the kind edits (CurrentStage, CurrentEq or CurrentBroadband).
int16_t& CurrentSlot(SlotKind kind);

// The slot's on/off state in the model (StageActive, EqActive or BbActive): 1 on, 0 bypassed.
int16_t SlotActive(SlotKind kind, int slot);

// Marks the slot changed as every edit does, and sets the refresh countdown.
void MarkSlotChanged(SlotKind kind, int slot, int16_t countdown = 5);

// The beep that signals a corrected entry: the application's beep unless replaced (tests count
// it). Returns the previous sound.
using BeepSound = std::function<void()>;
BeepSound setBeepSound(BeepSound sound);
void Beep();

// Window geometry is designed in twips.
using common::twipsToPixels;

class ConfigWindow : public QDialog {
    Q_OBJECT

public:
    // name: the window's name in the live-object registry; caption: its design caption;
    // size: its client size in twips.
    ConfigWindow(const char* name, const QString& caption, SlotKind kind, QSize size, QWidget* parent = nullptr);
    ~ConfigWindow() override;

    SlotKind slotKind() const { return kind_; }
    int slot() const { return CurrentSlot(kind_); }
    const QString& designCaption() const { return caption_; }

    // Fills the controls from the slot (which stores them back); the active button shows the
    // slot's state and is enabled as the main window's button of the slot.
    void Load();
    // Load once more, for a window that shows its slot again after a recall.
    void Reload();
    // Restores the main window when a display window hid it; stores nothing. A shown window
    // closes and deletes itself later; a hidden one is deleted by whoever made it.
    void Unload();
    bool loaded() const { return loaded_; }

    // Marks the slot changed and sets the refresh countdown: the end of every edit.
    void Touch(int16_t countdown = 5);
    // After an edit of the windows that switch their stage on: a stage that is off goes on through
    // the window's active button, unless that button is disabled.
    void AutoActivate();
    // Stores the slot's values of a per-filter settings kind in a file, or recalls them, through
    // the "Select Memory" dialog; true when the dialog carried the request out. A store of a kind
    // that reads the unit is refused with a message while the unit is not connected.
    bool SelectMemory(int16_t settingsKind, bool recall);

    // The slot's element of a per-stage array of the model.
    int16_t& element(settings::PerStage<int16_t> settings::ConfigModel::*array) const
    {
        return (settings::Model().*array)[slot()];
    }

    // The window's own active button (named btnEqActive in an equaliser window) and OK.
    common::GraphicButton* btnFilterActive = nullptr;
    common::GraphicButton* btnOK = nullptr;

protected:
    // Sets each parameter pair from the slot, in the window's order.
    virtual void LoadControls() = 0;
    // False for windows whose coefficients the coefficient display cannot show.
    virtual bool showsInCoefficientDisplay() const { return true; }
    // Run once at unload, shown or hidden (timers that run from Load to Unload stop here).
    virtual void UnloadControls() {}
    // The window's own steps each time it becomes the active window of the program (not on a
    // return from another program).
    virtual void Activated() {}

    // A parameter pair in its captioned frame at (left, top) twips.
    ParamRow* addRow(const RowDesign& design, QPoint topLeft);
    // The active button and OK at the bottom right, at the given places in twips.
    void placeButtons(QPoint activeAt, QPoint okAt);
    // OK alone, for a window without an active button.
    void placeOkButton(QPoint okAt);
    // For a window that another window opens: resizable, centred on the screen, and it never
    // calls the main window (no coefficient display selection, no restore at Unload).
    void openedByAnotherWindow();

    void done(int result) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void btnFilterActive_Click();
    void Form_Activate();
    void runUnload();

    common::LiveObject registration_;
    SlotKind kind_;
    QString caption_;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool ownedByMain_ = true;
    bool leftForOtherProgram_ = false;
};

} // namespace panels
