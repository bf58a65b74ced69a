/*
 * Builds the "Select Memory" window around a MemSelectController. The controller reads the request
 * when it is constructed and supplies the caption, the list folder and the list pattern.
 * FileDialog's attach then ties the browser to it. Closing through reject marks the request
 * cancelled before the dialog closes.
 */
#include "settings/dialogs/mem_select.h"

#include "settings/config_model.h"
#include "settings/dsp_limits.h"

namespace settings::dialogs {

MemSelect::MemSelect(QWidget* owner, const CurrentSlots& current, ConfigModel& m, const config::DspLimits& limits)
    : FileDialog("MemSelect", owner, true), controller_(m, limits, current, hooks())
{
    // controller_ is built in the initializer list before this body runs, so the caption already
    // reflects the store or recall request and its filter kind.
    setWindowTitle(QString::fromStdString(controller_.caption()));
    auto* note = new QLabel("Individual filter saved settings are available to all filter stages and are "
                            "configuration (\".jvx\") file independent.",
                            this);
    note->setObjectName("Label2");
    note->setWordWrap(true);
    extras()->addWidget(note);
    attach(&controller_, QString::fromStdString(controller_.listFolder()),
           QString::fromStdString(controller_.listPattern()));
    finishLayout();
}

MemSelect::MemSelect(QWidget* owner, const CurrentSlots& current)
    : MemSelect(owner, current, Model(), config::Limits())
{
}

MemSelect::~MemSelect() = default;

void MemSelect::reject()
{
    // The flag is set before the base class closes the dialog, so the caller sees -1 as soon as
    // the modal dialog returns.
    controller_.cancel();
    FileDialog::reject();
}

} // namespace settings::dialogs
