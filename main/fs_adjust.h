// "Adjust Maximum Filter Size": how many DSP stages the adaptive stage CurrentStage may take,
// offered as maximum filter sizes in taps. A changed choice refits and resends the whole
// configuration. The adaptive filter windows open it through ShowFSAdjust and reload their
// controls afterwards.
#pragma once

#include "common/indexed_array.h"
#include "common/object_registry.h"

#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QLabel;
class QRadioButton;

namespace common {
class GraphicButton;
}

namespace master {

class FSAdjust : public QDialog {
    Q_OBJECT

public:
    // Loads the choices for the stage in CurrentStage; centred over owner, else the main window.
    explicit FSAdjust(QWidget* owner = nullptr);

    common::IndexedArray<QRadioButton*, 0, 7> AdjustChoice;
    QLabel* Label1;
    common::GraphicButton* btnOK;
    common::GraphicButton* btnCancel;

private:
    void Form_Load();
    void btnOK_Click();

    common::LiveObject registration_{"FSAdjust"};
    QButtonGroup* choices_;
    common::IndexedArray<int16_t, 0, 7> sizes_;
    int loadedChoice_ = 0;
};

// Shows the dialog modal for the stage in CurrentStage and releases it. Owned by and centred over
// the window it was opened from (the main window when none is given), it stays above that window.
void ShowFSAdjust(QWidget* owner = nullptr);

} // namespace master
