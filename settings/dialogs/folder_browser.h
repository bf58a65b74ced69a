// The folder and file browser of the file dialogs: a folder combo box ("Look in:"), a folder
// tree and a file list, tied together so that choosing a folder in either shows its files.
#pragma once

#include <QComboBox>
#include <QFileSystemModel>
#include <QListView>
#include <QTreeView>
#include <QWidget>

namespace settings::dialogs {

class FolderBrowser : public QWidget {
    Q_OBJECT
public:
    explicit FolderBrowser(QWidget* parent = nullptr);

    // Shows folder in all three parts.
    void openOn(const QString& folder);
    // Names the list shows besides folders, e.g. "*.edf" (letter case ignored).
    void setPattern(const QString& pattern);
    // The folder the file list shows.
    QString listFolder() const { return folder_; }

    QComboBox* shFolder() const { return combo_; }
    QTreeView* fldrView() const { return tree_; }
    QListView* fileVw() const { return list_; }
    QFileSystemModel* listModel() const { return listModel_; }

signals:
    void folderSelected();  // picked in the tree
    void folderChosen();    // picked in the combo box
    void listFolderChanged(const QString& folder);
    void itemSelected(const QString& path, bool isFolder);
    // Double click or Enter on a selected item; a handler that sets cancel keeps the list from
    // opening it.
    void itemOpened(const QString& path, bool isFolder, bool& cancel);

private:
    void showFolder(const QString& folder);
    void openItem(const QModelIndex& index);
    void fillCombo();

    QComboBox* combo_;
    QTreeView* tree_;
    QListView* list_;
    QFileSystemModel* treeModel_;
    QFileSystemModel* listModel_;
    QString folder_;
    bool syncing_ = false;
};

} // namespace settings::dialogs
