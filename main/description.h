// "View/Edit File Description": edits the description of the current setup, which the next
// save writes into the setup file's header.
#pragma once

#include "common/object_registry.h"

#include <QDialog>

class QPlainTextEdit;

namespace common {
class GraphicButton;
}

namespace master {

class Description : public QDialog {
    Q_OBJECT

public:
    explicit Description(QWidget* owner = nullptr);

    QPlainTextEdit* txtDescription;
    common::GraphicButton* btnOK;
    common::GraphicButton* btnCancel;

private:
    void btnOK_Click();

    common::LiveObject registration_{"Description"};
};

} // namespace master
