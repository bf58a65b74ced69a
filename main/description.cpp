/*
 * Edits the setup description held in settings::Model().SetupDescription. The constructor builds a
 * fixed-size tool dialog with a plain-text box and OK and Cancel buttons, fills the box from the
 * model and centres the dialog over the main window. OK stores the box's text in the model and
 * accepts only if AcceptWritableText lets it through. Cancel rejects and leaves the model as it
 * was.
 */
#include "main/description.h"

#include "common/widgets/form_placement.h"
#include "common/widgets/graphic_button.h"
#include "main/dialog_parts.h"
#include "main/master_control.h"
#include "panels/fixed/panel_look.h"
#include "common/strings.h"
#include "settings/config_model.h"
#include "settings/file_dialog_controller.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace master {

Description::Description(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("Description");
    setWindowTitle("View/Edit File Description");
    panels::applyPanelLook(this);
    txtDescription = new QPlainTextEdit(this);
    txtDescription->setObjectName("txtDescription");
    txtDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to OK, so that the dialog can be finished from the keyboard.
    txtDescription->setTabChangesFocus(true);
    btnOK = dialogButton(this, "btnOK", "OK");
    btnCancel = dialogButton(this, "btnCancel", "Cancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtDescription);
    addButtonRow(layout, btnOK, btnCancel);
    // This fixed size and the fixed-size window hint keep the box at 420 by 220, so the user
    // cannot resize the dialog.
    setFixedSize(420, 220);
    connect(btnOK, &common::GraphicButton::clicked, this, &Description::btnOK_Click);
    // Cancel goes straight to reject, so the model is never written.
    connect(btnCancel, &common::GraphicButton::clicked, this, &QDialog::reject);

    // The files hold CR LF between lines; the box shows them as line breaks.
    txtDescription->setPlainText(QString::fromStdString(common::CrLfToLineBreaks(settings::Model().SetupDescription)));
    // The dialog is centred only after its size is fixed, so the placement uses the final size.
    common::CenterForm(this, MasterForm());
}

void Description::btnOK_Click()
{
    // The text is converted before the check, so the check sees the text exactly as it will be
    // stored.
    const std::string text = common::LineBreaksToCrLf(txtDescription->toPlainText().toStdString());
    // When the text is refused, the dialog stays open with the user's text and the model keeps its
    // old description.
    if (!settings::AcceptWritableText(text, "description"))
        return;
    settings::Model().SetupDescription = text;
    accept();
}

} // namespace master
