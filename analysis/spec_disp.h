// The spectrum analyser window "460-line Spectrum Analyzer": the unit's two spectra from points
// of the chain the user picks, redrawn every 50 ms while shown, with a marker, Find Peak and the
// overload flags; its frames edit the analyser settings that the next poll tick sends. It is
// created hidden at start-up and lives until the shut-down; the main window shows and hides it.
#pragma once

#include "analysis/display_sizing.h"
#include "common/indexed_array.h"
#include "common/object_registry.h"
#include "analysis/printing/spectrum_page.h"
#include "main/master_hooks.h"

#include <QTimer>
#include <QWidget>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace common {
class GraphicButton;
class NumericBox;
class Slider;
} // namespace common

namespace device {
struct DataAsShown;
}

namespace master {
class MasterControl;
}

namespace settings {
struct AnalyzerSettings;
}

namespace analysis {

class SpectrumPlot;

class SpecDisp : public QWidget, public master::DisplayWindow {
    Q_OBJECT

public:
    explicit SpecDisp(master::MasterControl& master);
    ~SpecDisp() override;

    // ---- master::DisplayWindow ----
    void Initialize() override;
    void HideAndStop() override;
    void ShowAndStart() override;
    void EnableCloseAndPrint(bool enabled) override;
    void DisplayFilter(int) override {}
    void PressRun() override;
    void SuspendRedraw() override;
    void ResumeRedraw() override;

    // ---- public members ----
    void InitAverager();
    void SetAveragerMode(int16_t mode);
    int16_t GetAveragerMode() const;
    int16_t GetTraceSelection(int16_t source) const;
    // Virtual: the one place a redraw can fail, and where a failure can be staged.
    virtual void DisplaySpectrum(int16_t whichTrace);
    int16_t GetSpecMarkerValue() const { return markerLine_; }
    // The marker to a line (460: its own line); nothing while off, minimised or out of 0..460.
    void MoveSpecMarker(int16_t line);

    // ---- handlers (public so that tests can drive them) ----
    void tmrSpecDisp_Timer();
    void btnFindPeak_Click();
    void plot_Mouse(int16_t buttons, float x);
    void txtMarkerFreq_Commit();
    void txtAverages_Commit();
    void txtGain_Commit(int trace);
    void btnPrint_Click();

    // What the printed page reads of the window (spec_disp_print.cpp).
    SpectrumPageView PageView() const;

    // ---- controls ----
    SpectrumPlot* pbxSpec;
    common::IndexedArray<QLabel*, 0, 8> lblAxis{};
    common::IndexedArray<QLabel*, 0, 4> lblMarker{};
    common::NumericBox* txtMarkerFreq;
    QLabel* lblTrace1Mag;
    QLabel* lblTrace2Mag;
    QLabel* lblBandwidth;
    QLabel* lblFreqUnits;
    QWidget* fraHolder;
    QGroupBox* fraAverager;
    QLabel* lblMode;
    QComboBox* cmbAveragerMode;
    common::GraphicButton* btnRun;
    common::GraphicButton* btnClear;
    QLabel* lblNumAverages;
    common::GraphicButton* btnMinus;
    common::NumericBox* txtAverages;
    common::GraphicButton* btnPlus;
    QGroupBox* fraMarker;
    common::GraphicButton* btnMarker;
    common::GraphicButton* btnFindPeak;
    QCheckBox* chkGrid;
    QGroupBox* fraTrace1;
    QGroupBox* fraTrace2;
    QComboBox* cmbYellowSignalSelect;
    QComboBox* cmbBlueSignalSelect;
    common::Slider* sldrYellowGain;
    common::Slider* sldrBlueGain;
    QLabel* lblYellowOvl;
    QLabel* lblBlueOvl;
    common::NumericBox* txtYellowGain;
    common::NumericBox* txtBlueGain;
    common::IndexedArray<QLabel*, 0, 2> Label1{}; // the "dB" of Trace 2 (0) and Trace 1 (2)
    QCheckBox* chkYellowTrace;
    QCheckBox* chkBlueTrace;
    QWidget* fraButtons;
    QCheckBox* chkHideControls;
    common::GraphicButton* btnPrint;
    common::GraphicButton* btnClose;
    QTimer tmrSpecDisp;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The controls of one trace.
    struct TraceControls {
        QGroupBox* frame;
        QComboBox* signalSelect;
        common::Slider* gain;
        QLabel* ovl;
        common::NumericBox* gainText;
        QCheckBox* show;
        QLabel* magnitude;
    };
    TraceControls traceControls(int trace) const;
    QString printedPdf_;  // the PDF file the page was printed to last
    static int16_t& gainOf(int trace);
    static int16_t& sourceOf(int trace);

    // construction (spec_disp_build.cpp)
    void buildControls();
    void buildAverager();
    void buildTrace(int trace);
    void buildMarkerRow();
    void buildFrames();
    void connectHandlers();
    void Form_Load();

    // settings (spec_disp_settings.cpp)
    void FillSignalLists();
    void KeepOrResetSignal(int trace);
    void cmbSignalSelect_Click(int trace);
    void cmbAveragerMode_Click();
    void UpdateAverageCountControls();
    void ShowAveragesText();
    void btnPlusMinus_Click(int step);
    void sldrGain_Change(int trace);
    void ShowGain(int trace);
    void chkTrace_Click(int trace);
    void ShowTraceChecks(int16_t choice);
    void ShowAveragesAndTraceChecks();
    void TraceViewChanged();
    void btnRun_Click();
    void btnClear_Click();
    void ClearAndRun();
    void RestoreRunAndAverager();

    // plot and marker (spec_disp_plot.cpp)
    // What trace 1 or 2 holds as the window shows it now: drawn only when read from the trace's
    // source at the present bandwidth.
    device::DataAsShown TraceAsShown(int trace) const;
    void ResetTraces();
    void ShowMarkerControls(bool on);
    void ShowMagnitudeLabels(bool on);
    void ShowMarkerMagnitudes(int16_t line);
    void ShowOverload();
    void ShowMarkerFrequency();
    void redrawFailed(const char* reason);
    static void setTextColour(QLabel* label, uint32_t colour);

    // layout and lifecycle (spec_disp_layout.cpp)
    void Resize();
    void LayoutControls(bool hidden);
    void SetLabelFontSize(float points);
    void chkHideControls_Click();
    void btnClose_Click();

    master::MasterControl& master_;
    common::LiveObject registration_{"SpecDisp"};
    bool isLoading_ = false;
    // A spectral window borrows the analyser, and a full configuration ran meanwhile.
    bool lentOut_ = false;
    bool configuredWhileLent_ = false;
    int16_t markerLine_ = 0;
    float legendFontSize_ = 8.0f;
    LoadSizeRule sizeRule_;
};

} // namespace analysis
