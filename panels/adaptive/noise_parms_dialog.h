// The noise filter parameters (CtlNoiseParms) of the broadband slot CurrentBroadband: shows the
// six values of the slot's noise-parameter record and switches between its two presets. What is
// typed into the boxes is checked for form only; the record always holds a preset.
#pragma once

#include <QDialog>

#include "common/object_registry.h"
#include "settings/noise_params.h"

class QLineEdit;

namespace common {
class GraphicButton;
}

namespace panels {

class CtlNoiseParms : public QDialog {
    Q_OBJECT

public:
    explicit CtlNoiseParms(QWidget* parent = nullptr);

    QLineEdit* txtMinimBufs = nullptr;
    QLineEdit* txtSigAvg = nullptr;
    QLineEdit* txtAvgSpec = nullptr;
    QLineEdit* txtNoiseAvg = nullptr;
    QLineEdit* txtNoiseEst = nullptr;
    QLineEdit* txtNoiseFloor = nullptr;
    common::GraphicButton* btnActive = nullptr;  // noise smoothing
    common::GraphicButton* btnReset = nullptr;
    common::GraphicButton* btnActivate = nullptr;

    void ShowNoiseParams(const settings::NoiseParams& record);
    void LoadNoiseParmsControls();
    // Converts the boxes in order; at the first that does not convert, says so and stops.
    bool ParseNoiseParams(settings::NoiseParams& record);
    void ActivateNoiseParams();

private:
    settings::NoiseParams& record() const;
    void storePreset();
    void btnActive_Click();
    void btnReset_Click();
    void btnActivate_Click();

    common::LiveObject registration_{"CtlNoiseParms"};
};

// Stores the smoothed or the default preset of the current bandwidth into the broadband slot.
void StoreNoisePreset(int slot, bool smoothed);
// Whether the broadband slot holds the smoothed preset of the current bandwidth.
bool NoiseSmoothed(int slot);

// Opens a new dialog modally over owner for the current broadband slot and releases it.
void ShowNoiseParms(QWidget* owner);

} // namespace panels
