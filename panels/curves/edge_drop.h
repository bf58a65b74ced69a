// "Spectral Graphic Edit": the edit-drop dialog of the curve editors. The user picks how far to
// lower the whole curve (0 to 35 dB in steps of 5) before marking the region to redraw; the
// answer goes to EditDropDb and EditDropProceed.
#pragma once

#include <QDialog>

#include "common/object_registry.h"

class QRadioButton;

namespace common {
class GraphicButton;
}

namespace panels {

class EDGEDrop : public QDialog {
    Q_OBJECT

public:
    explicit EDGEDrop(QWidget* parent = nullptr);

    // Centres the dialog and starts from "0dB (No Drop)" and Cancel.
    void Load();

    QRadioButton* optDropSelect[8] = {};
    common::GraphicButton* btnOK = nullptr;  // Proceed
    common::GraphicButton* btnCancel = nullptr;

private:
    void optDropSelect_Click(int index);

    common::LiveObject registration_;
};

} // namespace panels
