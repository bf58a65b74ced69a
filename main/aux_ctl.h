// "Auxiliary Switch Function": stores the configuration the unit is running into one of its
// ten stand-alone memories, with the function its front-panel AUX switch has while that memory
// runs.
#pragma once

#include "common/indexed_array.h"
#include "common/object_registry.h"

#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace common {
class GraphicButton;
}

namespace master {

inline constexpr int16_t cmdStoreMemory = 127;

// The value of the store command: memory bits 1..0 in bits 1..0, the function in bits 5..2
// and memory bits 3..2 in bits 7..6.
constexpr int16_t AuxCommandValue(int16_t memory, int16_t function)
{
    return static_cast<int16_t>((memory & 3) + (memory & 12) * 16 + (function & 15) * 4);
}

class AuxCtl : public QDialog {
    Q_OBJECT

public:
    // Loads for the memory in StandAloneMemory; every opening starts at "Does nothing".
    explicit AuxCtl(QWidget* owner = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    common::IndexedArray<QRadioButton*, 0, 6> AuxOption;
    QGroupBox* Frame1;
    QLabel* Label3;
    common::GraphicButton* btnOK;
    common::GraphicButton* btnCancel;

private:
    void AuxOption_Click(int index);
    void btnOK_Click();

    common::LiveObject registration_{"AuxCtl"};
    QButtonGroup* options_;
};

} // namespace master
