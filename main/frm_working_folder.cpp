/*
 * Lets the user pick the default working folder from a tree of the file system's folders. The
 * constructor builds a QFileSystemModel that lists only folders and drives, shows only its name
 * column, sorted ascending, and opens the tree at the stored folder through showFolder. OK reads
 * the tree's current entry as an absolute path. If AcceptWritablePath accepts it, OK stores it in
 * settings::Model().WorkingFolder, then closes the dialog. With nothing selected, OK closes the
 * dialog without changing anything.
 */
#include "main/frm_working_folder.h"

#include "common/widgets/folder_tree.h"
#include "common/widgets/form_placement.h"
#include "common/widgets/graphic_button.h"
#include "main/dialog_parts.h"
#include "main/master_control.h"
#include "panels/fixed/panel_look.h"
#include "settings/config_model.h"
#include "settings/file_dialog_controller.h"
#include "settings/working_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

namespace master {

namespace {

// The working folder, or the program data folder when it is "" or not there now.
QString startFolder(const std::string& working)
{
    // The path is made absolute, which is the form in which showFolder looks it up in the model.
    return QFileInfo(QString::fromStdString(settings::WorkingFolderPath(working).string())).absoluteFilePath();
}

} // namespace

FrmWorkingFolder::FrmWorkingFolder(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("FrmWorkingFolder");
    setWindowTitle("Default Working Folder");
    panels::applyPanelLook(this);
    Label1 = new QLabel("Select the default working folder.  This folder will be used to set the initial folder "
                        "location for the Open and Save windows.",
                        this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);

    folders_ = new QFileSystemModel(this);
    // NoDotAndDotDot leaves out the "." and ".." entries. Drives lists the drive roots as
    // top-level items.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // Watching from the root lets the tree reach any folder on the machine.
    folders_->setRootPath(QDir::rootPath());
    fldrView = new QTreeView(this);
    fldrView->setObjectName("fldrView");
    fldrView->setModel(folders_);
    // Only column 0, the name, stays visible. Every other column the model offers is hidden.
    for (int column = 1; column < folders_->columnCount(); ++column)
        fldrView->hideColumn(column);
    fldrView->header()->hide();
    fldrView->setSortingEnabled(true);
    fldrView->sortByColumn(0, Qt::AscendingOrder);
    common::KeepCurrentFolderInView(fldrView, folders_);

    btnOK = dialogButton(this, "btnOK", "OK");
    btnCancel = dialogButton(this, "btnCancel", "Cancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(fldrView);
    addButtonRow(layout, btnOK, btnCancel);
    setFixedSize(360, 400);
    connect(btnOK, &common::GraphicButton::clicked, this, &FrmWorkingFolder::btnOK_Click);
    connect(btnCancel, &common::GraphicButton::clicked, this, &QDialog::reject);

    common::CenterForm(this, MasterForm());
    // This runs last, so the folder is selected in a view that is already set up and sorted.
    showFolder(startFolder(settings::Model().WorkingFolder));
}

void FrmWorkingFolder::showFolder(const QString& folder)
{
    // A folder the model cannot find gives an invalid index. The loop then expands nothing and the
    // tree has no current entry.
    const QModelIndex index = folders_->index(folder);
    // Each ancestor is expanded, from the nearest up to the root. For C:/Data/Setups, the loop
    // expands C:/Data and then C:/, so the entry is visible before it is scrolled to.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        fldrView->expand(up);
    fldrView->setCurrentIndex(index);
    fldrView->scrollTo(index);
}

QString FrmWorkingFolder::selectedFolder() const
{
    const QModelIndex index = fldrView->currentIndex();
    // With no current entry the result is "", and btnOK_Click takes that as "leave the setting as
    // it is".
    return index.isValid() ? QFileInfo(folders_->filePath(index)).absoluteFilePath() : QString();
}

void FrmWorkingFolder::btnOK_Click()
{
    // Kept as a full path even when it is the program's own folder.
    const std::string folder = selectedFolder().toStdString();
    // An empty selection skips the check and the store, but the dialog still accepts.
    if (!folder.empty()) {
        // The settings file could not give it back at the next start.
        if (!settings::AcceptWritablePath(folder, "folder name"))
            return;
        settings::Model().WorkingFolder = folder;
    }
    accept();
}

} // namespace master
