/*
 * Builds the shared frame of the section dialogs. The constructor makes the fixed tool window and
 * an OK button that accepts. A subclass then makes the on/off button, fills each frame with
 * addOptions, and lays them out with arrangeOptionFrames; its Load calls selectOption and ends
 * with finishOptionLoad. The member pointer mirrored_ ties everything to one section: it picks the
 * main window's button that a click forwards to, and through sectionOn the model field that the
 * on/off state is read from. Option clicks write straight into a model field held by reference.
 */
#include "main/section_setup.h"

#include "common/widgets/form_placement.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "config/send_config.h"
#include "main/dialog_parts.h"
#include "main/master_control.h"
#include "panels/fixed/panel_look.h"
#include "settings/config_model.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace master {

SectionSetup::SectionSetup(const char* name, const QString& caption, common::GraphicButton* MasterControl::*mirrored,
                           QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), registration_(name), mirrored_(mirrored)
{
    setObjectName(name);
    setWindowTitle(caption);
    panels::applyPanelLook(this);
    btnOK = dialogButton(this, "btnOK", "OK");
    // accept ends in the overridden done, so OK also commits pending edits before the window
    // closes.
    connect(btnOK, &common::GraphicButton::clicked, this, &QDialog::accept);
}

SectionSetup::~SectionSetup() = default;

// There is nothing to cancel: every way out acts as OK, which takes what the box shows.
void SectionSetup::done(int result)
{
    // Runs before the base done hides the window, so a value still being typed in a box reaches
    // the model on every exit.
    common::CommitPendingEdits();
    QDialog::done(result);
}

common::GraphicButton* SectionSetup::makeOnOffButton(const char* name)
{
    // onOff_ keeps the last button made; showOnOffState does nothing until this has run.
    onOff_ = new common::GraphicButton(this);
    onOff_->setObjectName(name);
    onOff_->setStyle(common::GraphicButton::styleToggle);
    // Sized like OK, so the two buttons match in the bottom row.
    onOff_->setCaption("On", btnOK->size());
    // Ours has toggled under the click already; the main window's click switches the section.
    connect(onOff_, &common::GraphicButton::clicked, this, [this] {
        // With no main window the click only toggles our button and switches nothing.
        if (MasterControl* master = MasterForm())
            (master->*mirrored_)->Click();
    });
    return onOff_;
}

void SectionSetup::showOnOffState()
{
    MasterControl* master = MasterForm();
    if (!master || !onOff_)
        return;
    // The model's state, also while processing off disables the main window's button.
    onOff_->setValue(sectionOn() == 1 ? 1 : 0);
    onOff_->setEnabled((master->*mirrored_)->Enabled());
}

int16_t SectionSetup::sectionOn() const
{
    const settings::ConfigModel& m = settings::Model();
    // The member pointer is compared, not the button; any pointer other than the three named falls
    // through to LimiterOn.
    if (mirrored_ == &MasterControl::btnIhpf)
        return m.InputHpfOn;
    if (mirrored_ == &MasterControl::btnOhpf)
        return m.OutputHpfOn;
    if (mirrored_ == &MasterControl::btnAgc)
        return m.AgcOn;
    return m.LimiterOn;
}

void SectionSetup::arrangeOptionFrames(std::initializer_list<QGroupBox*> frames)
{
    // A layout given the dialog as parent becomes the dialog's layout, so this runs once per
    // dialog.
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    for (QGroupBox* frame : frames)
        row->addWidget(frame);
    layout->addLayout(row);
    // onOff_ is read as it stands, so makeOnOffButton must come before this call.
    addButtonRow(layout, onOff_, btnOK);
}

void SectionSetup::finishOptionLoad(QGroupBox* linkFrame)
{
    // Mono has no link choice.
    linkFrame->setVisible(settings::Model().ChannelConfig != settings::cmMono);
    showOnOffState();
    // The arrow keys move the first frame's choice at once, without a Tab first.
    if (QAbstractButton* checked = firstOptions_ ? firstOptions_->checkedButton() : nullptr)
        checked->setFocus(Qt::OtherFocusReason);
    // Centred with the size it shows: the Link frame changes it.
    setFixedSize(sizeHint());
    common::CenterForm(this, MasterForm());
}

QButtonGroup* SectionSetup::addOptions(QGroupBox* frame, const char* array, std::initializer_list<const char*> captions,
                                       std::initializer_list<std::initializer_list<int>> columns, int16_t& value)
{
    auto* group = new QButtonGroup(frame);
    // Only the first group built is remembered, so the frame built first is the one that gets
    // focus in finishOptionLoad.
    if (!firstOptions_)
        firstOptions_ = group;
    auto* grid = new QGridLayout(frame);
    int index = 0;
    for (const char* caption : captions) {
        auto* option = new QRadioButton(caption, frame);
        // For example, array "opt" gives the second option the name "opt(1)".
        option->setObjectName(QString("%1(%2)").arg(array).arg(index));
        // The id is the position in captions, so a clicked id is the model value itself.
        group->addButton(option, index);
        ++index;
    }
    int column = 0;
    for (const auto& indexes : columns) {
        int row = 0;
        for (int i : indexes)
            grid->addWidget(group->button(i), row++, column);
        ++column;
    }
    // value is captured by reference, so the model field must outlive the dialog. idClicked fires
    // on clicks only, not on setChecked, which is why selectOption stores nothing.
    connect(group, &QButtonGroup::idClicked, this, [&value](int id) {
        value = static_cast<int16_t>(id);
        config::RefreshCountdown() = 5;
    });
    return group;
}

void SectionSetup::selectOption(QButtonGroup* group, int16_t& value, int last)
{
    // value is a reference, so the model itself is corrected: with last 2, a stored 5 becomes 0
    // and option 0 is checked.
    if (value < 0 || value > last)
        value = 0;
    // last must not exceed the highest option id, or button() returns null here.
    group->button(value)->setChecked(true);
}

QGroupBox* sectionFrame(QWidget* parent, const char* name, const QString& caption)
{
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::WindowText, panels::PanelText);
    frame->setPalette(pal);
    return frame;
}

} // namespace master
