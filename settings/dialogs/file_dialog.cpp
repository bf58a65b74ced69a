/*
 * Builds the frame shared by the file dialogs and relays its events to a controller: browser
 * signals, name-box focus and key events, Return and OK each call the controller, then sync copies
 * its name and OK state back into the widgets. A derived dialog must construct the frame, create
 * its controller, and call attach once. Until then, sync and the event filter do nothing and only
 * Cancel works. hooks gives the controller a beep, a busy switch and accept.
 */
#include "settings/dialogs/file_dialog.h"

#include "common/widgets/form_placement.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace settings::dialogs {

// Override cursors stack in QApplication, so each call with true needs a matching call with false.
void setBusyPointer(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

FileDialog::FileDialog(const char* name, QWidget* owner, bool folderEvents)
    : QDialog(owner),
      registration_(name),
      owner_(owner),
      folderEvents_(folderEvents),
      browser_(new FolderBrowser(this)),
      txtFileName_(new QLineEdit(this)),
      btnOK_(new common::GraphicButton("OK", 0, this)),
      btnCancel_(new common::GraphicButton("Cancel", 0, this)),
      extras_(new QVBoxLayout)
{
    setObjectName(name);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    txtFileName_->setObjectName("txtFileName");
    txtFileName_->setMaxLength(512);
    txtFileName_->installEventFilter(this);
    btnOK_->setObjectName("btnOK");
    btnCancel_->setObjectName("btnCancel");
    // OK stays disabled until sync reads okEnabled from the controller.
    btnOK_->setEnabled(false);

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel("File name:", this);
    nameLabel->setBuddy(txtFileName_);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(txtFileName_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_, 1);
    layout->addLayout(nameRow);
    layout->addLayout(extras_);
    layout->addLayout(buttons);

    // Cancel needs no controller, so it is wired here and works before attach.
    connect(btnCancel_, &common::GraphicButton::clicked, this, &QDialog::reject);
}

FileDialog::~FileDialog()
{
    txtFileName_->removeEventFilter(this);
    // sync and the event filter test this pointer, so they stop acting during teardown.
    controller_ = nullptr;
}

FileDialogHooks FileDialog::hooks()
{
    return FileDialogHooks{
        [] { QApplication::beep(); },
        [this](bool on) {
            // acting_ is set before setEnabled(false), so the focus loss that disabling causes is
            // ignored by eventFilter.
            acting_ = on;
            setEnabled(!on);
            setBusyPointer(on);
        },
        [this] { accept(); },
    };
}

void FileDialog::attach(FileDialogController* controller, const QString& folder, const QString& pattern)
{
    controller_ = controller;
    // This is connected before openOn so the controller learns the opening folder.
    connect(browser_, &FolderBrowser::listFolderChanged, this,
            [this](const QString& f) { controller_->setListFolder(f.toStdString()); });
    browser_->setPattern(pattern);
    browser_->openOn(folder);
    if (folderEvents_) {
        auto picked = [this] {
            controller_->folderChosen();
            sync();
        };
        connect(browser_, &FolderBrowser::folderSelected, this, picked);
        connect(browser_, &FolderBrowser::folderChosen, this, picked);
    }
    connect(browser_, &FolderBrowser::itemSelected, this, [this](const QString& path, bool isFolder) {
        controller_->itemSelected(path.toStdString(), isFolder);
        sync();
    });
    connect(browser_, &FolderBrowser::itemOpened, this, [this](const QString& path, bool isFolder, bool& cancel) {
        // True from the controller stops the browser from opening the folder itself.
        cancel = controller_->itemOpened(path.toStdString(), isFolder);
        sync();
    });
    connect(txtFileName_, &QLineEdit::returnPressed, this, [this] {
        controller_->nameEnter(txtFileName_->text().toStdString());
        sync();
    });
    connect(btnOK_, &common::GraphicButton::clicked, this, [this] {
        controller_->ok();
        sync();
    });
    // Shows the controller's starting name and OK state.
    sync();
}

void FileDialog::finishLayout()
{
    // Sizing runs after the derived dialog has added its extras, and then the size is fixed.
    adjustSize();
    setFixedSize(size());
    common::CenterForm(this, owner_);
}

void FileDialog::sync()
{
    if (!controller_)
        return;
    const QString name = QString::fromStdString(controller_->name());
    // Setting the text only when it differs leaves the cursor and selection alone.
    if (txtFileName_->text() != name)
        txtFileName_->setText(name);
    btnOK_->setEnabled(controller_->okEnabled());
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtFileName_ && controller_) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, txtFileName_, &QLineEdit::selectAll);
            break;
        case QEvent::FocusOut:
            // Disabling the dialog while OK acts takes the focus from the box; that is no leaving
            // of it, and would take back the name OK has just completed.
            if (!acting_) {
                controller_->nameLeft(txtFileName_->text().toStdString());
                sync();
            }
            break;
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return and Enter are skipped here because returnPressed already sends the name
            // through nameEnter.
            if (key != Qt::Key_Return && key != Qt::Key_Enter) {
                controller_->nameKeyReleased(txtFileName_->text().toStdString());
                sync();
            }
            break;
        }
        default:
            break;
        }
    }
    // The event always continues to the name box.
    return QDialog::eventFilter(watched, event);
}

} // namespace settings::dialogs
