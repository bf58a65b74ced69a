// The Noise Reducer window (CtlNoiseReducer) of a broadband stage: the filter amount, the
// output gain, noise smoothing, a clear request, the stage's output level and its active button.
// Ctrl+N opens the noise filter parameters.
#pragma once

#include <QTimer>

#include "panels/fixed/config_window.h"

namespace common {
class LevelBar;
}

namespace panels {

class CtlNoiseReducer : public ConfigWindow {
    Q_OBJECT

public:
    explicit CtlNoiseReducer(QWidget* parent = nullptr);

    ParamRow* atten = nullptr;       // sldrAtten and txtAtten
    ParamRow* filterGain = nullptr;  // sldrFilterGain and txtFilterGain
    common::GraphicButton* btnActive = nullptr;  // noise smoothing
    common::GraphicButton* btnClear = nullptr;
    common::LevelBar* lbOutput = nullptr;
    QTimer tmrBargraph;

    // The output level of the stage from the level words the poll keeps.
    void tmrBargraph_Timer();

protected:
    void LoadControls() override;
    void UnloadControls() override { tmrBargraph.stop(); }
    bool showsInCoefficientDisplay() const override { return false; }

private:
    void buildControls();
    void buildOutput();
    int16_t& attenuation() const;
    int16_t& outputGain() const;
    void btnActive_Click();
    void btnClear_Click();
    void openNoiseParms();
};

} // namespace panels
