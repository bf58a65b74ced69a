/*
 * Builds the two setup-file dialogs on top of FileDialog. Each dialog pairs its controller with a
 * description box. The save dialog also has a protect check box, and its edits and toggles go
 * straight into the controller. After FileDialog's own sync, each dialog shows the controller's
 * description, which the controller's itemSelected replaces whenever a file's header reads.
 * hostFor gives the controllers a caption setter even when no main window has installed one.
 */
#include "settings/dialogs/setup_dialogs.h"

#include "common/strings.h"
#include "settings/config_model.h"
#include "settings/dsp_limits.h"

#include <QLabel>
#include <QPointer>

namespace settings::dialogs {

namespace {

QPlainTextEdit* descriptionBox(QWidget* parent, QVBoxLayout* into, bool readOnly)
{
    auto* label = new QLabel("Description:", parent);
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName("txtDescription");
    box->setReadOnly(readOnly);
    // Tab moves on to the next control, as in the other boxes of the dialog.
    box->setTabChangesFocus(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Four text lines plus a 12-pixel margin: a line spacing of 15 pixels gives 15 * 4 + 12 = 72
    // pixels.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 4 + 12);
    label->setBuddy(box);
    into->addWidget(label);
    into->addWidget(box);
    return box;
}

// The installed main window, or else the owner's caption.
SetupDialogHost hostFor(QWidget* owner)
{
    SetupDialogHost host = setupDialogHost();
    if (!host.setCaption && owner) {
        // The QPointer becomes null if the owner is destroyed, so the stored lambda never sets the
        // caption of a deleted window.
        QPointer<QWidget> window(owner);
        // Only the caption falls back to the owner; queueRefresh stays as installed, possibly
        // empty, and RecSetController checks it before calling.
        host.setCaption = [window](const std::string& caption) {
            if (window)
                window->setWindowTitle(QString::fromStdString(caption));
        };
    }
    return host;
}

// Shows a description (lines ended by CR LF, as the files hold them) unless the box already
// holds it, so that the user's cursor stays put.
void showText(QPlainTextEdit* box, const std::string& text)
{
    const QString q = QString::fromStdString(common::CrLfToLineBreaks(text));
    if (box->toPlainText() != q)
        box->setPlainText(q);
}

} // namespace

// ---- RecSet ---------------------------------------------------------------------------------

RecSet::RecSet(QWidget* owner, ConfigModel& m, const config::DspLimits& limits)
    : FileDialog("RecSet", owner, true), controller_(m, limits, hooks())
{
    setWindowTitle("Open Setup File");
    controller_.setHost(hostFor(owner));
    // Read-only, because opening a file only shows the description stored in the selected file's
    // header.
    txtDescription_ = descriptionBox(this, extras(), true);
    attach(&controller_, QString::fromStdString(controller_.listFolder()), "*.jvx");
    finishLayout();
}

RecSet::RecSet(QWidget* owner) : RecSet(owner, Model(), config::Limits()) {}

RecSet::~RecSet() = default;

void RecSet::sync()
{
    FileDialog::sync();
    showText(txtDescription_, controller_.description());
}

// ---- StoSet ---------------------------------------------------------------------------------

StoSet::StoSet(QWidget* owner, ConfigModel& m, const config::DspLimits& limits)
    : FileDialog("StoSet", owner, false), controller_(m, limits, hooks())
{
    setWindowTitle("Save Setup File");
    controller_.setHost(hostFor(owner));
    // Editable, and it starts from the model's SetupDescription, which the controller's
    // constructor copied.
    txtDescription_ = descriptionBox(this, extras(), false);
    chkProtect_ = new QCheckBox("Protect from future overwrite", this);
    chkProtect_->setObjectName("chkProtect");
    extras()->addWidget(chkProtect_);
    // Each edit is stored with CR LF line ends, the form the files hold, and showText converts
    // them back before comparing, so a sync during typing leaves the box alone.
    connect(txtDescription_, &QPlainTextEdit::textChanged, this, [this] {
        controller_.setDescription(common::LineBreaksToCrLf(txtDescription_->toPlainText().toStdString()));
    });
    // The protect flag is read only when OK saves, so toggling the box writes nothing by itself.
    connect(chkProtect_, &QCheckBox::toggled, this, [this](bool on) { controller_.setProtect(on); });
    attach(&controller_, QString::fromStdString(controller_.listFolder()), "*.jvx");
    finishLayout();
}

StoSet::StoSet(QWidget* owner) : StoSet(owner, Model(), config::Limits()) {}

StoSet::~StoSet() = default;

void StoSet::sync()
{
    // The base class syncs first, then the description box follows whatever file the controller
    // last read a header from.
    FileDialog::sync();
    showText(txtDescription_, controller_.description());
}

} // namespace settings::dialogs
