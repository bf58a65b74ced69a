// The configuration window of a spectral inverse stage (CtlSIF). While loaded it takes the unit's
// analyser over: trace 1 measures the stage's input and the main window's poll fetches it on
// every tick; the window shows it ten times a second (yellow) with the stage's filter shape
// (blue) and the band markers. Build turns the spectrum shown into the stage's inverse curve and
// sends the designed taps at once; closing gives the analyser back.
//
// Edits mark in three ways: the amount and the output gain mark all stages and set the countdown;
// the analyser's gain, averages, Run and Clear set only the countdown; the band, operation and
// shape are only stored and act at the next Build.
#pragma once

#include "panels/fixed/config_window.h"
#include "panels/spectral/sif_curve.h"

#include <QTimer>
#include <array>
#include <cstdint>

class QGroupBox;
class QLabel;
class QRadioButton;

namespace common {
class NumericBox;
class Slider;
} // namespace common

namespace panels {

class AnalyzerTakeOver;
class SpectrumPlot;

class CtlSIF : public ConfigWindow {
    Q_OBJECT

public:
    explicit CtlSIF(QWidget* parent = nullptr);
    ~CtlSIF() override;

    // Redraws the two band markers.
    void UpdateMarkers();
    // Redraws the plot from the last spectrum polled and the stage's curve.
    void DisplaySpectrum();
    void ShowOverloadIndicators(bool isOverloading);
    // The display timer's tick: nothing while the window is hidden or minimised.
    void tmrSifDisp_Timer();
    // Each activation points trace 1 at the stage's input and refreshes the analyser controls.
    void Activated() override;

    // The analyser source (SpectrumSource) at the input of a general stage.
    static int16_t StageInputSource(int16_t stage, int16_t channelConfig);

    // Plot y of the spectrum at the stage's input (the yellow trace and the input of Build) and
    // of the filter shape (blue).
    SifTrace inputTraceY{};
    SifTrace shapeTraceY{};
    // inputTraceY holds a spectrum of the stage's input that the window read since it took the
    // analyser over, with the unit answering since: the display sets it and draws the yellow trace
    // only then; Build designs only from such a spectrum.
    bool inputTraceRead = false;
    bool draggingLower = false;
    bool draggingUpper = false;
    // Added to the pointer while the marker the press grabbed follows its travel (see
    // MarkerPressOffset).
    double lowerDragOffset_ = 0;
    double upperDragOffset_ = 0;

    SpectrumPlot* pbxSpec;
    QTimer tmrSifDisp;
    QGroupBox* fraLoAttack;
    QGroupBox* fraHiAttack;
    common::Slider* sldrLoAttack;
    common::Slider* sldrHiAttack;
    common::Slider* sldrRange;
    common::Slider* sldrFilterGain;
    common::Slider* sldrGain;
    common::NumericBox* txtLoAttack;
    common::NumericBox* txtHiAttack;
    common::NumericBox* txtRange;
    common::NumericBox* txtFilterGain;
    common::NumericBox* txtGain;
    common::NumericBox* txtAverages;
    std::array<QRadioButton*, 2> ModeSelect{};
    std::array<QRadioButton*, 4> ROSSelect{};
    common::GraphicButton* btnRun;
    common::GraphicButton* btnClear;
    common::GraphicButton* btnPlus;
    common::GraphicButton* btnMinus;
    common::GraphicButton* btnEdit;
    common::GraphicButton* btnBuild;
    common::GraphicButton* btnStore;
    common::GraphicButton* btnRecall;
    QLabel* YellowTraceOVLDisplay;
    QLabel* YellowMarkerLabel;
    QLabel* BlueMarkerLabel;
    QLabel* AnalyzerBandwidth;

protected:
    void LoadControls() override;
    void UnloadControls() override;

private:
    void buildAnalyzerFrame();
    void buildBandFrames();
    void buildOptionFrames();
    void buildOutputFrame();
    void buildPlot();
    void buildButtons();

    void TakeOverAnalyzer();
    void clampToGainSlider(int16_t& gain) const;
    void GiveAnalyzerBack();
    void LoadSifControls();
    void RefreshAnalyzerControls();
    void EnableBuildButtons(bool isEnabled);

    int16_t& amount() const;
    int16_t& outputGain() const;
    QString GetLowerLimitText() const;
    QString GetUpperLimitText() const;
    QString GetFilterAmountText() const;
    QString GetOutputGainText() const;
    QString GetGainText() const;

    void sldrLoAttack_Change(double position);
    void sldrHiAttack_Change(double position);
    void sldrRange_Change(double position);
    void sldrFilterGain_Change(double position);
    void sldrGain_Change(double position);
    void txtLoAttack_Commit();
    void txtHiAttack_Commit();
    void txtRange_Commit();
    void txtFilterGain_Commit();
    void txtGain_Commit();
    void txtAverages_Commit();
    void ModeSelect_Click(int index);
    void ROSSelect_Click(int index);
    void stepAverages(int16_t by);
    void btnRun_Click();
    void btnClear_Click();
    void btnBuild_Click();
    void btnStore_Click();
    void btnRecall_Click();
    // A press commits what was typed first (the plot takes no focus), then grabs the marker drawn
    // under it; one that the commit moved follows the pointer's travel from where it now stands.
    void pbxSpec_Pressed(int16_t button, int16_t shift, float x, float y);
    // Lets go of the markers.
    void dropMarkers();
    void pbxSpec_MouseDown(int16_t button, int16_t shift, float x, float y);
    void grabMarker(int16_t button, float x, int16_t lowerX, int16_t upperX);
    void pbxSpec_MouseMove(int16_t button, int16_t shift, float x, float y);
    void pbxSpec_MouseUp(int16_t button, int16_t shift, float x, float y);

    AnalyzerTakeOver* takeOver_;
    int16_t lowerMarkerX_ = 0;
    int16_t upperMarkerX_ = 0;
};

} // namespace panels
