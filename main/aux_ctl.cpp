#include "main/aux_ctl.h"

#include "common/widgets/form_placement.h"
#include "common/widgets/graphic_button.h"
#include "config/kept_filters.h"
#include "config/link_senders.h"
#include "device/device_comm.h"
#include "device/link_state.h"
#include "main/dialog_parts.h"
#include "main/master_control.h"
#include "panels/fixed/master_state.h"
#include "panels/fixed/panel_look.h"
#include "settings/config_model.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace master {

namespace {

constexpr const char* OptionCaptions[7] = {
    "Does nothing (disabled)",
    "Toggles Limiter In and Out",
    "Toggles Input HPF In and Out",
    "Toggles AGC In and Out",
    "Toggles Output HPF In and Out",
    "Toggles Right Channel Adapt/Freeze",
    "Toggles Adapt/Freeze for Filters 2,3,4",
};

QLabel* wrappedLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

AuxCtl::AuxCtl(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("AuxCtl");
    panels::applyPanelLook(this);
    Label1 = wrappedLabel(this, "Label1",
                          "Select desired function of STAND-ALONE \"AUX\" switch on front panel.  Click on OK to "
                          "program switch.");
    Label2 = wrappedLabel(this, "Label2", "Note:  AUX switch, if enabled, will override screen control setting.");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    options_ = new QButtonGroup(this);
    // Options 5 and 6 share one place: at most one of them is shown.
    for (int i = 0; i <= 6; ++i) {
        AuxOption[i] = new QRadioButton(OptionCaptions[i], this);
        AuxOption[i]->setObjectName(QString("AuxOption(%1)").arg(i));
        options_->addButton(AuxOption[i], i);
        layout->addWidget(AuxOption[i]);
    }
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    Label3 = wrappedLabel(Frame1, "Label3",
                          "Storing settings in a Stand-Alone memory location can require 30 seconds to complete.  "
                          "Any previous settings stored in the chosen Stand-Alone memory will be lost.  You may also "
                          "store settings in a Setup file, since Stand-Alone memories cannot be remotely retrieved.");
    (new QVBoxLayout(Frame1))->addWidget(Label3);
    layout->addWidget(Frame1);
    btnOK = dialogButton(this, "btnOK", "OK");
    btnCancel = dialogButton(this, "btnCancel", "Cancel");
    addButtonRow(layout, btnOK, btnCancel);
    setFixedWidth(420);
    connect(options_, &QButtonGroup::idClicked, this, &AuxCtl::AuxOption_Click);
    connect(btnOK, &common::GraphicButton::clicked, this, &AuxCtl::btnOK_Click);
    connect(btnCancel, &common::GraphicButton::clicked, this, &QDialog::reject);

    MasterState& st = State();
    setWindowTitle(QString("Memory %1 Auxiliary Switch Function").arg(st.StandAloneMemory + 1));
    st.AuxSwitchFunction = 0;
    AuxOption[0]->setChecked(true);
    const settings::ConfigModel& m = settings::Model();
    const bool mono = m.ChannelConfig == settings::cmMono;
    AuxOption[5]->setVisible(!mono);
    AuxOption[6]->setVisible(mono && m.NumFilters >= 2);
    // The wrapped texts need the height they take at the dialog's own width, or their first and
    // last lines are cut.
    setFixedHeight(std::max(heightForWidth(width()), sizeHint().height()));
    common::CenterForm(this, MasterForm());
}

void AuxCtl::AuxOption_Click(int index)
{
    State().AuxSwitchFunction = static_cast<int16_t>(index);
}

void AuxCtl::btnOK_Click()
{
    // A store that did not happen must not look done.
    if (!device::Link().Connected) {
        device::ShowNotPresent();
        accept();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gone from the screen before the send blocks, so that it cannot be pressed twice.
    btnOK->hide();
    repaint();
    // The unit stores what the screen shows: an edit still waiting for the poll tick goes first.
    if (config::RefreshCountdown() != 0)
        config::SendDeviceConfig(config::smChanges);
    // It stores what the unit runs: a frozen filter the unit holds empty is given back first.
    {
        config::SendContext ctx = config::ProgramContext();
        config::PrepareStandAloneStore(ctx);
    }
    const MasterState& st = State();
    device::IssueCommand(cmdStoreMemory, AuxCommandValue(st.StandAloneMemory, st.AuxSwitchFunction), 10);
    QApplication::restoreOverrideCursor();
    accept();
}

} // namespace master
