// FrmCoeffDisp: Initialize, and the filter, span and zoom lists. Every index set from code runs
// its handler, as a user's choice does.
#include "analysis/frm_coeff_disp.h"

#include "analysis/coef_graph.h"
#include "analysis/display_controls.h"
#include "config/device_state.h"
#include "device/link_state.h"
#include "panels/fixed/master_state.h"
#include "settings/config_model.h"

#include <QComboBox>
#include <QLabel>

namespace analysis {

void FrmCoeffDisp::Initialize()
{
    view_.graphStartCoef = 0;
    ClearCoefficientBuffers();
    FillFilterList();
    FillNumCoeffsList();
    FillZoomList();
}

int32_t FrmCoeffDisp::GetFilterSize()
{
    const settings::ConfigModel& m = settings::Model();
    int16_t& shown = master::State().CoefDisplayFilter;
    shown = ClampDisplayFilter(m.ChannelConfig, m.NumFilters, shown);
    return FilterSizeOfLastTap(config::Device().StageLastTap[shown + 1]);
}

void FrmCoeffDisp::ClearCoefficientBuffers()
{
    device::Status().CoefBuffer.fill(0);
    device::Status().CoefRead.reset();
    pbxCoef->state().values.fill(0.0f);
}

void FrmCoeffDisp::FillFilterList()
{
    const settings::ConfigModel& m = settings::Model();
    fillQuietly(cmbFilter, FilterListItems(m.ChannelConfig, m.NumFilters));
    setIndexQuietly(cmbFilter, 0);
    cmbFilter_Click();
}

void FrmCoeffDisp::FillNumCoeffsList()
{
    const int32_t size = GetFilterSize();
    listSize_ = size;
    numCoeffsIndex_ = GetNumCoeffsIndex(size);
    fillQuietly(cmbNumCoeffs, NumCoeffsListItems(size));
    setIndexQuietly(cmbNumCoeffs, numCoeffsIndex_);
    cmbNumCoeffs_Click();
}

// A stage's size changes by many paths (a type change, a size slider, a recall with or without a
// refit, a full configuration): whichever it was, the taps of the old size are no longer the
// stage's, and the list ends with the new size, selected.
bool FrmCoeffDisp::FollowFilterSize()
{
    if (GetFilterSize() == listSize_)
        return false;
    ClearCoefficientBuffers();
    FillNumCoeffsList();
    return true;
}

void FrmCoeffDisp::FillZoomList()
{
    fillQuietly(cmbZoom, ZoomListItems());
    setIndexQuietly(cmbZoom, zoomIndex_);
    cmbZoom_Click();
}

void FrmCoeffDisp::DisplayFilter(int stage)
{
    const settings::ConfigModel& m = settings::Model();
    const std::optional<int16_t> i = ListIndexOfStage(m.ChannelConfig, m.NumFilters, static_cast<int16_t>(stage));
    if (!i || *i == cmbFilter->currentIndex())
        return;
    setIndexQuietly(cmbFilter, *i);
    cmbFilter_Click();
}

// Another stage: the poll asks for its taps from the next tick on, and its graph fills in group
// by group. The marker keeps its coefficient as far as the new stage's size allows.
void FrmCoeffDisp::cmbFilter_Click()
{
    const int a = cmbFilter->currentIndex();
    if (a < 0)
        return;
    const settings::ConfigModel& m = settings::Model();
    master::State().CoefDisplayFilter = DisplayFilterOfListIndex(m.ChannelConfig, m.NumFilters, static_cast<int16_t>(a));
    ClearCoefficientBuffers();
    FillNumCoeffsList();
}

void FrmCoeffDisp::cmbNumCoeffs_Click()
{
    if (cmbNumCoeffs->currentIndex() < 0)
        return;
    numCoeffsIndex_ = static_cast<int16_t>(cmbNumCoeffs->currentIndex());
    UpdateViewSize();
    view_.PlaceMarker(view_.markerCoef());
    RedrawGraph();
    UpdateTimeSpanLabels();
    ShowMarkerPosition(view_.markerOffset);
}

void FrmCoeffDisp::cmbZoom_Click()
{
    if (cmbZoom->currentIndex() < 0)
        return;
    zoomIndex_ = static_cast<int16_t>(cmbZoom->currentIndex());
    lblAxis[0]->setText(QString::fromStdString(TopAxisText(zoomIndex_)));
    lblAxis[2]->setText(QString::fromStdString(BottomAxisText(zoomIndex_)));
}

void FrmCoeffDisp::UpdateViewSize()
{
    view_.size = GetFilterSize();
    view_.shown = GetNumCoeffsShown(numCoeffsIndex_, view_.size);
}

} // namespace analysis
