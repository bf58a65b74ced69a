// FrmCoeffDisp: the redraw, the marker with its readouts, the mouse, typed entries and Find Peak.
#include "analysis/frm_coeff_disp.h"

#include "analysis/coef_graph.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "device/link_state.h"
#include "device/polls.h"
#include "panels/fixed/master_state.h"
#include "settings/config_model.h"
#include "settings/dsp_limits.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>

namespace analysis {

namespace {

double sampleRate() { return config::Limits().SampleRate; }

constexpr int32_t CurrentMarker = MaxCoefficients; // stands for "the marker's own place"

void setTextIfChanged(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

void FrmCoeffDisp::tmrCoeffDisp_Timer()
{
    if (isVisible() && !isMinimized())
        RedrawGraph();
}

void FrmCoeffDisp::RedrawGraph()
{
    // The rebuild for a new size has drawn the graph.
    if (FollowFilterSize())
        return;
    UpdateViewSize();
    CoefGraph::State& graph = pbxCoef->state();
    graph.grid = chkGrid->isChecked();
    graph.graphStartCoef = view_.graphStartCoef;
    graph.shown = view_.shown;
    graph.halfRange = GetZoomHalfRange(zoomIndex_);
    ShowTaps();
    graph.marker = false;
    DrawMarker(CurrentMarker);
    pbxCoef->update();
}

device::DataAsShown FrmCoeffDisp::TapsAsShown() const
{
    static constexpr device::DataNames Coefficients{"coefficients", "filter"};
    const device::ReadOrigin shown{static_cast<int16_t>(master::State().CoefDisplayFilter + 1),
                                   settings::Model().BandwidthIndex};
    return device::ShowData(device::Status().CoefRead, shown, Coefficients);
}

void FrmCoeffDisp::ShowTaps()
{
    const device::DataAsShown taps = TapsAsShown();
    CoefGraph::State& graph = pbxCoef->state();
    graph.trace = taps.drawn;
    graph.stale = device::UnitDataStale();
    graph.note = taps.note;
    // Taps not drawn hold nothing for the marker's value and Find Peak.
    if (taps.drawn)
        ScaleCoefficients(device::Status().CoefBuffer, graph.values);
    else
        graph.values.fill(0.0f);
}

// The marker line at offset m of the view (CurrentMarker: where it stands) with its value;
// nothing while the marker is off or the window minimised.
void FrmCoeffDisp::DrawMarker(int32_t m)
{
    m = std::clamp<int32_t>(m, 0, CurrentMarker);
    if (btnMarker->Value() != 1 || isMinimized())
        return;
    if (m == CurrentMarker)
        m = view_.markerOffset;
    else
        m = std::clamp<int32_t>(m, 0, view_.size - 1);
    view_.markerOffset = static_cast<int16_t>(m);
    CoefGraph::State& graph = pbxCoef->state();
    graph.marker = true;
    graph.markerOffset = view_.markerOffset;
    ShowMarkerValue(view_.markerOffset);
    pbxCoef->update();
}

void FrmCoeffDisp::ShowMarkerControls(bool on)
{
    btnFindPeak->setEnabled(on);
    btnMarker->setValue(on ? 1 : 0);
    for (QWidget* w : std::initializer_list<QWidget*>{lblMarker[0], lblMarker[1], lblMarker[2], lblMarker[3],
                                                      txtMarkerTime, txtMarkerCoef, lblMarkerValue})
        w->setVisible(on);
}

void FrmCoeffDisp::ShowMarkerPosition(int16_t m)
{
    txtMarkerTime->setText(QString::fromStdString(FormatCoefTime(view_.graphStartCoef + m, sampleRate())));
    txtMarkerCoef->setText(QString::number(view_.graphStartCoef + m));
}

void FrmCoeffDisp::ShowMarkerValue(int16_t m)
{
    const int32_t k = std::clamp<int32_t>(view_.graphStartCoef + m, 0, MaxCoefficients - 1);
    const CoefGraph::State& graph = pbxCoef->state();
    // Taps not drawn have no value to read out.
    setTextIfChanged(lblMarkerValue, graph.trace ? QString::fromStdString(FormatMarkerValue(graph.values[static_cast<std::size_t>(k)]))
                                                 : QString());
}

void FrmCoeffDisp::UpdateTimeSpanLabels()
{
    const QString unit = " msec";
    setTextIfChanged(lblTimeSpan[0], QString::fromStdString(FormatCoefTime(view_.graphStartCoef, sampleRate())) + unit);
    setTextIfChanged(lblTimeSpan[1],
                     QString::fromStdString(FormatCoefTime(view_.graphStartCoef + view_.shown, sampleRate())) + unit);
}

void FrmCoeffDisp::graph_Mouse(int16_t buttons, float x)
{
    if (btnMarker->Value() == 0 || buttons != 1)
        return;
    UpdateViewSize();
    if (MoveMarkerByMouse(view_, x))
        ScrollInPlace();
    DrawMarker(view_.markerOffset);
    ShowMarkerPosition(view_.markerOffset);
}

// A drag past an edge: the shown graph follows the new view at once, with the buffer as it is now.
void FrmCoeffDisp::ScrollInPlace()
{
    CoefGraph::State& graph = pbxCoef->state();
    graph.grid = chkGrid->isChecked();
    graph.graphStartCoef = view_.graphStartCoef;
    ShowTaps();
    UpdateTimeSpanLabels();
    pbxCoef->update();
}

// After a typed entry or Find Peak has placed the marker.
void FrmCoeffDisp::MarkerMoved()
{
    ShowMarkerPosition(view_.markerOffset);
    UpdateTimeSpanLabels();
    RedrawGraph();
}

void FrmCoeffDisp::txtMarkerCoef_Commit()
{
    if (const std::optional<int16_t> k = txtMarkerCoef->integer()) {
        UpdateViewSize();
        view_.PlaceMarker(*k);
        MarkerMoved();
    }
    ShowMarkerPosition(view_.markerOffset);
}

void FrmCoeffDisp::txtMarkerTime_Commit()
{
    if (const std::optional<double> ms = txtMarkerTime->number())
        if (const std::optional<int16_t> k = CoefOfTypedTime(*ms, sampleRate())) {
            UpdateViewSize();
            view_.PlaceMarker(*k);
            MarkerMoved();
        }
    ShowMarkerPosition(view_.markerOffset);
}

void FrmCoeffDisp::btnFindPeak_Click()
{
    UpdateViewSize();
    const bool inView = optFindPeak[0]->isChecked();
    const int32_t p = inView ? FindPeakCoef(pbxCoef->state().values, view_.graphStartCoef, view_.shown)
                             : FindPeakCoef(pbxCoef->state().values, 0, view_.size);
    view_.PlaceMarker(p);
    MarkerMoved();
}

} // namespace analysis
