#include "panels/fixed/config_window.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>

#include "common/message_box.h"
#include "common/widgets/form_placement.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "config/device_state.h"
#include "config/stage_mapping.h"
#include "device/link_state.h"
#include "panels/fixed/panel_look.h"
#include "panels/fixed/param_row.h"
#include "config/send_config.h"
#include "settings/dialogs/mem_select.h"
#include "settings/file_dialog_controller.h"

namespace panels {

namespace {
MasterLink* masterForm = nullptr;
BeepSound beepSound = [] { QApplication::beep(); };
} // namespace

BeepSound setBeepSound(BeepSound sound)
{
    std::swap(sound, beepSound);
    return sound;
}

void Beep()
{
    if (beepSound) {
        beepSound();
    }
}

MasterLink* MasterForm() { return masterForm; }

void setMasterForm(MasterLink* master) { masterForm = master; }

void MarkSlotChanged(SlotKind kind, int slot, int16_t countdown)
{
    config::DeviceState& dev = config::Device();
    switch (kind) {
    case SlotKind::General:
        config::FlagAllStagesChanged(dev);
        break;
    case SlotKind::Equaliser:
        dev.EqChanged[slot] = -1;
        break;
    case SlotKind::Broadband:
        dev.BroadbandChanged[slot] = -1;
        break;
    }
    config::RefreshCountdown() = countdown;
}

int16_t SlotActive(SlotKind kind, int slot)
{
    const settings::ConfigModel& m = settings::Model();
    switch (kind) {
    case SlotKind::General:
        return m.StageActive[slot];
    case SlotKind::Equaliser:
        return m.EqActive[slot];
    case SlotKind::Broadband:
        return m.BbActive[slot];
    }
    return 0;
}

ConfigWindow::ConfigWindow(const char* name, const QString& caption, SlotKind kind, QSize size, QWidget* parent)
    : QDialog(parent), registration_(name), kind_(kind), caption_(caption)
{
    setObjectName(name);
    setWindowTitle(caption);
    // A fixed dialog border: no resizing, no help or minimise boxes.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(twipsToPixels(size.width()), twipsToPixels(size.height()));
    applyPanelLook(this);
}

ConfigWindow::~ConfigWindow() = default;

ParamRow* ConfigWindow::addRow(const RowDesign& design, QPoint topLeft)
{
    auto* row = new ParamRow(this, design);
    row->move(twipsToPixels(topLeft.x()), twipsToPixels(topLeft.y()));
    return row;
}

void ConfigWindow::placeButtons(QPoint activeAt, QPoint okAt)
{
    btnFilterActive = new common::GraphicButton(this);
    // The equaliser windows call theirs btnEqActive; code finds the button by that name.
    btnFilterActive->setObjectName(kind_ == SlotKind::Equaliser ? "btnEqActive" : "btnFilterActive");
    btnFilterActive->setStyle(common::GraphicButton::styleToggle);
    btnFilterActive->setCaption("Filter Active", QSize(twipsToPixels(1485), twipsToPixels(405)));
    btnFilterActive->move(twipsToPixels(activeAt.x()), twipsToPixels(activeAt.y()));
    connect(btnFilterActive, &common::GraphicButton::clicked, this, &ConfigWindow::btnFilterActive_Click);
    placeOkButton(okAt);
}

void ConfigWindow::placeOkButton(QPoint okAt)
{
    btnOK = addPushButton(this, "btnOK", "OK", {okAt.x(), okAt.y(), 735, 405});
    connect(btnOK, &common::GraphicButton::clicked, this, &ConfigWindow::Unload);
}

void ConfigWindow::openedByAnotherWindow()
{
    ownedByMain_ = false;
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    const QSize size = this->size();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(size);
}

void ConfigWindow::Load()
{
    if (loaded_) {
        return;
    }
    loaded_ = true;
    Reload();
}

void ConfigWindow::Reload()
{
    MasterLink* master = ownedByMain_ ? MasterForm() : nullptr;
    common::CenterForm(this, master ? master->form() : nullptr);
    LoadControls();
    if (btnFilterActive) {
        // The slot's state from the model, also while processing off disables the button.
        btnFilterActive->setValue(SlotActive(kind_, slot()) == 1 ? 1 : 0);
        if (master) {
            if (common::GraphicButton* slotButton = master->activeButton(kind_, slot())) {
                btnFilterActive->setEnabled(slotButton->Enabled());
            }
        }
    }
}

void ConfigWindow::Touch(int16_t countdown) { MarkSlotChanged(kind_, slot(), countdown); }

void ConfigWindow::AutoActivate()
{
    // A disabled button refuses the click.
    if (btnFilterActive && SlotActive(kind_, slot()) != 1) {
        btnFilterActive->Click();
    }
}

bool ConfigWindow::SelectMemory(int16_t settingsKind, bool recall)
{
    // Such a memory keeps what the unit adapted; offline there is nothing to keep.
    if (!recall && settings::StoreReadsUnit(settingsKind) && device::Link().Connected == 0) {
        common::MsgBox("The Brimvale is not connected.  Connect it to store the adapted filter as a memory.",
                       common::vbOKOnly | common::vbExclamation, common::AppTitle());
        return false;
    }
    settings::IndivMemRecall = recall ? settings::imrRecall : settings::imrStore;
    settings::IndivMemType = settingsKind;
    const settings::CurrentSlots current{CurrentSlot(SlotKind::General), CurrentSlot(SlotKind::Equaliser),
                                       CurrentSlot(SlotKind::Broadband)};
    // Owned by this window, over which it is centred, it stays above it: owned by the main
    // window, it raised the main window over this one until it closed.
    settings::dialogs::MemSelect dialog(this, current);
    dialog.exec();
    // Cancel, Escape and the close box all leave the request cancelled.
    return settings::IndivMemCancelled == 0;
}

// The main window's button switches the stage; ours has already toggled under the click.
void ConfigWindow::btnFilterActive_Click()
{
    if (MasterLink* master = MasterForm()) {
        if (common::GraphicButton* slotButton = master->activeButton(kind_, slot())) {
            slotButton->Click();
        }
    }
}

void ConfigWindow::Form_Activate()
{
    if (ownedByMain_ && showsInCoefficientDisplay() && MasterForm()) {
        MasterForm()->DisplayThisFilter();
    }
    Activated();
}

void ConfigWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !loaded_ || unloaded_) {
        return;
    }
    if (!isActiveWindow()) {
        // No window of ours took over: the user went to another program, and coming back from
        // it is no activation.
        leftForOtherProgram_ = QApplication::activeWindow() == nullptr;
    } else if (leftForOtherProgram_) {
        leftForOtherProgram_ = false;
    } else {
        Form_Activate();
    }
}

// A press on a disabled box or slider reaches the window. It takes the focus from the control
// that has it, so that what the user types next lands in no box rather than in one they left.
void ConfigWindow::mousePressEvent(QMouseEvent* event)
{
    const QWidget* hit = childAt(event->position().toPoint());
    if (hit && !hit->isEnabled() && (hit->focusPolicy() & Qt::ClickFocus) && focusWidget()) {
        focusWidget()->clearFocus();
    }
    QDialog::mousePressEvent(event);
}

// Only a window the user saw brings the main window back: the hidden loads of a recompute or a
// report leave the main window and the display windows as they are. A shown window still shows
// here: done() hides it after this.
void ConfigWindow::runUnload()
{
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    UnloadControls();
    if (isVisible() && ownedByMain_ && MasterForm()) {
        MasterForm()->DisplayMasterControl();
    }
}

void ConfigWindow::Unload()
{
    if (isVisible()) {
        done(QDialog::Accepted);
    } else {
        runUnload();
    }
}

// OK, Esc and the close box all end here. None of them cancels: the unit keeps what the boxes
// showed when the window closed.
void ConfigWindow::done(int result)
{
    common::CommitPendingEdits();
    const bool shown = isVisible();
    runUnload();
    QDialog::done(result);
    if (shown) {
        deleteLater();
    }
}

} // namespace panels
