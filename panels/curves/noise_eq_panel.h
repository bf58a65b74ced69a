// The noise EQ window (CtlNoiseEq) of a broadband stage: the fraction of noise the unit removes in
// each of 20 bands, the stage's output gain in dB, the noise smoothing preset, a clear request
// and the stage's output level. Ctrl+N opens the noise filter parameter window.
#pragma once

#include "panels/curves/band_slider_panel.h"

#include <QTimer>
#include <functional>

namespace common {
class LevelBar;
}

namespace panels {

class ParamRow;

// Opens the noise filter parameter window modally over owner; empty until the main window's
// configuration windows install it.
std::function<void(QWidget* owner)>& NoiseParmsWindow();

class CtlNoiseEq : public BandSliderPanel {
    Q_OBJECT

public:
    explicit CtlNoiseEq(QWidget* parent = nullptr);

    common::GraphicButton* btnActive = nullptr;  // noise smoothing
    common::GraphicButton* btnClear = nullptr;
    ParamRow* filterGain = nullptr;              // sldrFilterGain and txtFilterGain
    common::LevelBar* lbOutput = nullptr;
    QTimer tmrBargraph;

    // The output level of the stage from the level words the poll keeps.
    void tmrBargraph_Timer();

protected:
    void LoadControls() override;
    bool showsInCoefficientDisplay() const override { return false; }
    double bandPosition(int band) const override;
    void storeBand(int band, double position) override;
    QString frequencyText(int band) const override;
    // Load's output gain step has marked the stage already.
    void afterRecall() override {}

private:
    void buildFilterControls();
    void buildFilterOutput();
    int16_t& outputGain() const;
    QString GetOutputGainText() const;
    void LoadOutputGain();
    void btnActive_Click();
    void btnClear_Click();
    void openNoiseParms();
};

} // namespace panels
