// The frame the three file dialogs share: the browser, the "File name:" box and the OK and
// Cancel buttons, forwarding every event to the dialog's controller and showing its state.
#pragma once

#include "common/object_registry.h"
#include "common/widgets/graphic_button.h"
#include "settings/dialogs/folder_browser.h"
#include "settings/file_dialog_controller.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

namespace settings::dialogs {

class FileDialog : public QDialog {
    Q_OBJECT
public:
    ~FileDialog() override;
    FolderBrowser* browser() const { return browser_; }
    QLineEdit* txtFileName() const { return txtFileName_; }
    common::GraphicButton* btnOK() const { return btnOK_; }
    common::GraphicButton* btnCancel() const { return btnCancel_; }

protected:
    // owner is the window the dialog centres on; folderEvents false leaves folder picks in
    // the tree and the combo box unhandled.
    FileDialog(const char* name, QWidget* owner, bool folderEvents);

    // Wires the controller in (once the derived dialog made it) and opens the browser on folder.
    void attach(FileDialogController* controller, const QString& folder, const QString& pattern);
    // Where the derived dialog puts its own controls, between the name box and the buttons.
    QVBoxLayout* extras() const { return extras_; }
    FileDialogHooks hooks();
    // Shows the controller's name and OK state.
    virtual void sync();
    void finishLayout();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    common::LiveObject registration_;
    QWidget* owner_;
    bool folderEvents_;
    bool acting_ = false; // OK is at work: the dialog is disabled meanwhile
    FileDialogController* controller_ = nullptr;
    FolderBrowser* browser_;
    QLineEdit* txtFileName_;
    common::GraphicButton* btnOK_;
    common::GraphicButton* btnCancel_;
    QVBoxLayout* extras_;
};

// The hourglass pointer while a dialog works.
void setBusyPointer(bool on);

} // namespace settings::dialogs
