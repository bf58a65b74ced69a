// "Default Working Folder": picks the folder in which the setup-file and per-filter-file
// dialogs start.
#pragma once

#include "common/object_registry.h"

#include <QDialog>

class QFileSystemModel;
class QLabel;
class QTreeView;

namespace common {
class GraphicButton;
}

namespace master {

class FrmWorkingFolder : public QDialog {
    Q_OBJECT

public:
    explicit FrmWorkingFolder(QWidget* owner = nullptr);

    // The folder selected in the tree ("" when none is).
    QString selectedFolder() const;

    QLabel* Label1;
    QTreeView* fldrView;
    common::GraphicButton* btnOK;
    common::GraphicButton* btnCancel;

private:
    void showFolder(const QString& folder);
    void btnOK_Click();

    common::LiveObject registration_{"FrmWorkingFolder"};
    QFileSystemModel* folders_;
};

} // namespace master
