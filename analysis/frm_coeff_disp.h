// The coefficient display "Coefficient Display": the taps of one general stage as the unit holds
// them, read back group by group by the main window's poll tick into the shared coefficient
// buffer and redrawn from it every 100 ms while shown; with the choice of stage, span and zoom, a
// marker moved by mouse, typed number or time and Find Peak, and its readouts. It is created
// hidden at start-up and lives until the shut-down; the main window shows and hides it. It never
// talks to the unit: it writes only the stage the poll asks for.
#pragma once

#include "analysis/display_sizing.h"
#include "analysis/printing/coefficient_page.h"
#include "analysis/rules/coef_view.h"
#include "common/indexed_array.h"
#include "common/object_registry.h"
#include "main/master_hooks.h"

#include <QTimer>
#include <QWidget>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace common {
class GraphicButton;
class NumericBox;
} // namespace common

namespace device {
struct DataAsShown;
}

namespace master {
class MasterControl;
}

namespace analysis {

class CoefGraph;

class FrmCoeffDisp : public QWidget, public master::DisplayWindow {
    Q_OBJECT

public:
    explicit FrmCoeffDisp(master::MasterControl& master);
    ~FrmCoeffDisp() override;

    // ---- master::DisplayWindow ----
    void Initialize() override;
    void HideAndStop() override;
    void ShowAndStart() override;
    void EnableCloseAndPrint(bool enabled) override;
    // Shows general stage 1..6; a stage the filter list does not hold changes nothing.
    void DisplayFilter(int stage) override;
    void PressRun() override {}
    // Rebuilds the span list, the time axis and the marker's limit, without the old filter's
    // taps, when the shown stage's size is no longer the one the list was built for. True when
    // it did.
    bool FollowFilterSize() override;

    // ---- public members ----
    // The first coefficient shown; the printed page reads it with the controls below.
    int16_t GetGraphStartCoef() const { return view_.graphStartCoef; }
    CoefGraph* GetCurrentPictureBox() const { return pbxCoef; }
    int16_t GetMarkerOffset() const { return view_.markerOffset; }

    // ---- handlers (public so that tests can drive them) ----
    void tmrCoeffDisp_Timer();
    void RedrawGraph();
    void graph_Mouse(int16_t buttons, float x);
    void txtMarkerCoef_Commit();
    void txtMarkerTime_Commit();
    void btnFindPeak_Click();
    void btnPrint_Click();

    // What the printed page reads of the window (frm_coeff_disp_print.cpp).
    CoefficientPageView PageView() const;

    // ---- controls ----
    CoefGraph* pbxCoef;
    common::IndexedArray<QLabel*, 0, 2> lblAxis{};
    common::IndexedArray<QLabel*, 0, 1> lblTimeSpan{};
    common::IndexedArray<QLabel*, 0, 4> lblMarker{};
    common::NumericBox* txtMarkerTime;
    common::NumericBox* txtMarkerCoef;
    QLabel* lblMarkerValue;
    QComboBox* cmbZoom;
    QWidget* fraHolder;
    QGroupBox* fraDisplay;
    QLabel* lblMode;
    QComboBox* cmbFilter;
    QLabel* lblNumCoefficients;
    QComboBox* cmbNumCoeffs;
    QGroupBox* fraMarker;
    common::GraphicButton* btnMarker;
    common::GraphicButton* btnFindPeak;
    QCheckBox* chkGrid;
    common::IndexedArray<QRadioButton*, 0, 1> optFindPeak{};
    QWidget* fraButtons;
    QCheckBox* chkHideControls;
    common::GraphicButton* btnPrint;
    common::GraphicButton* btnClose;
    QTimer tmrCoeffDisp;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // construction (frm_coeff_disp_build.cpp)
    void buildControls();
    void buildMarkerRow();
    void buildFrames();
    void connectHandlers();
    void Form_Load();

    // choices (frm_coeff_disp_choices.cpp)
    int32_t GetFilterSize();
    void ClearCoefficientBuffers();
    void FillFilterList();
    void FillNumCoeffsList();
    void FillZoomList();
    void cmbFilter_Click();
    void cmbNumCoeffs_Click();
    void cmbZoom_Click();
    void UpdateViewSize();

    // graph and marker (frm_coeff_disp_graph.cpp)
    // What the coefficient buffer holds as the window shows it now: drawn only when read from the
    // stage shown at the present bandwidth.
    device::DataAsShown TapsAsShown() const;
    // The graph takes the buffer's taps as they are now, or none, with the graph's note.
    void ShowTaps();
    void DrawMarker(int32_t m);
    void ScrollInPlace();
    void ShowMarkerControls(bool on);
    void ShowMarkerPosition(int16_t m);
    void ShowMarkerValue(int16_t m);
    void UpdateTimeSpanLabels();
    void MarkerMoved();

    // layout and lifecycle (frm_coeff_disp_layout.cpp)
    void Resize();
    void LayoutControls(bool hidden);
    void SetDisplayFontSize(float points);
    void chkHideControls_Click();
    void btnClose_Click();

    master::MasterControl& master_;
    common::LiveObject registration_{"FrmCoeffDisp"};
    CoefView view_;
    int16_t numCoeffsIndex_ = 0;
    int16_t zoomIndex_ = 0;
    int32_t listSize_ = 0;  // the filter size the span list was built for
    LoadSizeRule sizeRule_;
    QString printedPdf_;  // the PDF file the page was printed to last
};

} // namespace analysis
