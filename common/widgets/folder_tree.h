// Folder trees of the file and folder dialogs. The file system model fills the tree as the
// folders load, after the dialog has placed its current folder, so the tree scrolls that
// folder into view again when it is shown and as the folders above it arrive.
#pragma once

class QFileSystemModel;
class QTreeView;

namespace common {

void KeepCurrentFolderInView(QTreeView* tree, QFileSystemModel* model);

} // namespace common
