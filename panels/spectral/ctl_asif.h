// The configuration window of an ASIF broadband stage (CtlASIF). The unit adapts the filter
// itself; the window sets whether and how fast it adapts, the band it works on, the output shape,
// the amount and the output gain, and shows either the stage's input and output spectra or the
// unit's own filter trace. While loaded it takes the unit's analyser over; the main window's tick
// fetches what the chosen view needs and sends every edit.
#pragma once

#include "panels/fixed/config_window.h"

#include <QTimer>
#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace common {
class LevelBar;
class NumericBox;
class Slider;
} // namespace common

namespace settings {
struct AsifSettings;
}

namespace device {
struct AsifFilterTrace;
}

namespace panels {

class AnalyzerTakeOver;
class SpectrumPlot;

class CtlASIF : public ConfigWindow {
    Q_OBJECT

public:
    explicit CtlASIF(QWidget* parent = nullptr);
    ~CtlASIF() override;

    // The filter view's range in dB (50, 100 or 200).
    int16_t GetRange() const;
    // The view switch: 0 the audio spectra, any other the filter trace. Loads the window first
    // when it is not loaded yet.
    void optDisplay_Click(int index);
    // One display tick of the filter view: sets the axis again after six ticks in a row with the
    // peak out of its band.
    void AdjustAsifDataGraph();
    // Redraws the limit markers and the bandwidth label.
    void UpdateMarkers();
    // Draws one frame from the last data polled.
    void DisplaySpectrum();
    void tmrAsifDisp_Timer();
    void tmrBargraph_Timer();
    // Each activation points the traces at the stage's input and output and starts the timers.
    void Activated() override;

    // Analyser sources (SpectrumSource) of a slot's input and output.
    static int16_t BroadbandTrace1Source(int slot, int16_t channelConfig, int16_t numFilters);
    static int16_t BroadbandTrace2Source(int slot, int16_t channelConfig);

    // Display state.
    std::array<float, 460> inputTraceY{};
    std::array<float, 460> outputTraceY{};
    std::array<float, 460> filterTraceY{};
    float axisSpan = 70;
    float axisTop = 0;
    int16_t rescaleCount = 0;
    bool draggingLower = false;
    bool draggingUpper = false;
    // Added to the pointer while the marker the press grabbed follows its travel (see
    // MarkerPressOffset).
    double lowerDragOffset_ = 0;
    double upperDragOffset_ = 0;

    SpectrumPlot* pbxSpec;
    QTimer tmrAsifDisp;
    QTimer tmrBargraph;
    std::array<QLabel*, 11> lblAxes{};
    QLabel* lblBandwidth;
    QLabel* lblMarkerFreq;
    QLabel* lblMarkerValue;
    std::array<QRadioButton*, 2> optDisplay{};
    QGroupBox* fraAudioTrace;
    QWidget* pbxTraceSelect;
    std::array<QCheckBox*, 2> chkTrace{};
    QGroupBox* fraFilterTrace;
    QWidget* pbxRange;
    QComboBox* cmbRange;
    QLabel* lblRange;
    QLabel* lblRangeScale;

    common::GraphicButton* btnAdapt;
    common::GraphicButton* btnClear;
    common::Slider* sldrAdapt;
    common::NumericBox* txtAdapt;
    std::array<QRadioButton*, 2> optMode{};
    std::array<QRadioButton*, 4> optCurve{};
    common::GraphicButton* btnEdit;
    QGroupBox* fraLoAttack;
    QGroupBox* fraHiAttack;
    common::Slider* sldrLoAttack;
    common::Slider* sldrHiAttack;
    common::NumericBox* txtLoAttack;
    common::NumericBox* txtHiAttack;
    common::Slider* sldrRange;
    common::NumericBox* txtRange;
    common::Slider* sldrFilterGain;
    common::NumericBox* txtFilterGain;
    QLabel* lblFilterGain;
    QLabel* lblFilterGainUnit;
    common::GraphicButton* btnZeroOutputGain;
    QCheckBox* chkAutoGain;
    common::LevelBar* lbOutput;
    common::GraphicButton* btnStore;
    common::GraphicButton* btnRecall;

protected:
    void LoadControls() override;
    void UnloadControls() override;
    bool showsInCoefficientDisplay() const override { return false; }

private:
    void buildPlot();
    void buildDisplayFrames();
    void buildAdaptationFrame();
    void buildOptionFrames();
    void buildLimitFrames();
    void buildOutputFrame();
    void buildButtons();

    settings::AsifSettings& record() const;
    int16_t& amount() const;
    int16_t& outputGain() const;
    int32_t bandwidthHz() const;
    float sampleRate() const;
    // The unit's filter trace of this slot as the poll read it; none until the next poll once
    // the slot's filter may have changed.
    const device::AsifFilterTrace* shownTrace() const;

    void TakeOverAnalyzer();
    void LoadAsifControls();
    void showView(int index);
    void EnableAudioTraceControls(bool on);
    void EnableFilterTraceControls(bool on);
    void EnableOutputGainControls(bool enabled);
    void SetAudioAxes();
    void SetFilterAxes();
    void showAxes(float bottom, float top, float span);

    void chkTrace_Click();
    void btnAdapt_Click();
    void btnClear_Click();
    void sldrAdapt_Change(double position);
    void txtAdapt_Commit();
    void optMode_Click(int index);
    void optCurve_Click(int index);
    void sldrLoAttack_Change(double position);
    void sldrHiAttack_Change(double position);
    void txtLimit_Commit(common::NumericBox* box, common::Slider* slider);
    void refreshLimitTexts();
    void sldrRange_Change(double position);
    void txtRange_Commit();
    void sldrFilterGain_Change(double position);
    void txtFilterGain_Commit();
    void chkAutoGain_Click();
    void btnStore_Click();
    void btnRecall_Click();
    void runMemory(bool recall);
    // A press commits what was typed first (the plot takes no focus), then grabs the marker drawn
    // under it; one that the commit moved follows the pointer's travel from where it now stands.
    void pbxSpec_Pressed(int16_t button, int16_t shift, float x, float y);
    // Lets go of the markers.
    void dropMarkers();
    void pbxSpec_MouseDown(int16_t button, int16_t shift, float x, float y);
    void grabMarker(int16_t button, float x, int16_t lowerX, int16_t upperX);
    void pbxSpec_MouseMove(int16_t button, int16_t shift, float x, float y);
    void pbxSpec_MouseUp(int16_t button, int16_t shift, float x, float y);
    void ShowMarkerReadout(float x, float y);

    AnalyzerTakeOver* takeOver_;
    int16_t lowerMarkerX_ = -1;
    int16_t upperMarkerX_ = -1;
};

} // namespace panels
