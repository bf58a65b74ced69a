/*
 * Implements the curve drawing state and its helpers. The free functions map mouse coordinates to
 * point indices and dB and fill runs of unset points. CurveDrawing keeps a work copy of n + 1
 * points. New and Edit first copy the model into it and into the shared undo array. Clicks then
 * move through edge picking, the DC click and segment clicks, and Complete or Abort write the work
 * copy back. The model row is fetched through row_ at every access.
 */
#include "panels/curves/curve_drawing.h"

#include "common/numeric.h"
#include "config/level_conversions.h"

#include <algorithm>
#include <cmath>

namespace panels {

CurveEditShared& CurveEditGlobals()
{
    // A function-local static, so every caller shares one instance, created on the first call.
    static CurveEditShared shared;
    return shared;
}

int16_t PointIndexOfX(double x, int16_t n)
{
    // The floor of the fraction of the plot width, times n. For example, with n = 256 and x =
    // 3700: 3200 / 6400 × 256 = 128. An x left of 500 gives a negative index, and x = 6900 gives
    // n.
    double i = std::floor((x - PlotLeft) / (PlotRight - PlotLeft) * n);
    if (std::isnan(i))
        i = 0;
    return static_cast<int16_t>(std::clamp(i, -32768.0, 32767.0));
}

float DbOfMouseY(double y)
{
    // A NaN y counts as the top of the plot, which is 0 dB.
    if (std::isnan(y))
        y = PlotTop;
    const int16_t iy = common::saturateToInt16(std::clamp(y, -32768.0, 32767.0));
    return std::clamp(config::GraphYToDb(iy), CurveFloorDb, 0.0f);
}

void InterpolateHiRes(float* curve, int16_t lo, int16_t k, int16_t hi)
{
    // The slope is computed first, so the result depends on this order. For example, lo = 2 at -10
    // and hi = 6 at -30 give s = -5, so point 4 becomes -20.
    const float s = (curve[hi] - curve[lo]) / static_cast<float>(hi - lo);
    const float step = static_cast<float>(k - lo) * s;
    curve[k] = curve[lo] + step;
}

void FillUnsetRuns(float* curve, int16_t n)
{
    if (IsUnset(curve[n]))
        curve[n] = 0.0f;
    // Point 0 is never filled: the scan starts at 1 and takes k - 1 as the run's set left
    // neighbour.
    int16_t k = 1;
    while (k < n) {
        if (!IsUnset(curve[k])) {
            ++k;
            continue;
        }
        const int16_t lo = static_cast<int16_t>(k - 1);
        int16_t hi = static_cast<int16_t>(k + 1);
        while (hi < n && IsUnset(curve[hi]))
            ++hi;
        for (int16_t j = k; j < hi; ++j)
            InterpolateHiRes(curve, lo, j, hi);
        // Point hi is set (or is n), so the scan continues after it. For example, if 3 and 4 are
        // unset and 5 is set, points 3 and 4 are filled from 2 and 5, and the scan goes on at 6.
        k = static_cast<int16_t>(hi + 1);
    }
}

// The work copy holds points 0..n. RightEdge starts at n, which is the whole curve.
CurveDrawing::CurveDrawing(int16_t n, Row row) : RightEdge(n), n_(n), row_(std::move(row)), work_(n + 1, 0.0f) {}

float CurveDrawing::point(int i) const { return Drawing ? work_[i] : row_()[i]; }

void CurveDrawing::keepUndoCopy()
{
    const float* model = row_();
    std::copy(model, model + n_ + 1, work_.begin());
    std::copy(model, model + n_ + 1, CurveEditGlobals().CurveUndo.data());
}

void CurveDrawing::commit() { std::copy(work_.begin(), work_.end(), row_()); }

void CurveDrawing::reset()
{
    Drawing = false;
    PickingEdges = false;
    LastPoint = 0;
    RightEdge = n_;
    DcPending = false;
}

void CurveDrawing::New()
{
    keepUndoCopy();
    LastPoint = 0;
    PickingEdges = false;
    RightEdge = n_;
    Drawing = true;
    DcPending = true;
    // Point 0 keeps its value until the DC click.
    std::fill(work_.begin() + 1, work_.end(), UnsetMarker);
}

void CurveDrawing::Edit(float dropDb, bool dropIntoModel)
{
    keepUndoCopy();
    for (float& p : work_)
        p = std::max(p - dropDb, CurveFloorDb);
    if (dropIntoModel)
        commit();
    // LastPoint -1 means no edge has been picked yet; pickEdge tests for it.
    LastPoint = -1;
    RightEdge = n_;
    Drawing = true;
    PickingEdges = true;
    DcPending = false;
}

CurveDrawing::Click CurveDrawing::pickEdge(int16_t i)
{
    Click c;
    if (LastPoint < 0) {
        c.kind = ClickKind::FirstEdge;
        LastPoint = i;
        RightEdge = i;
    } else {
        c.kind = ClickKind::SecondEdge;
        // If the second click is right of the first, the region runs from the first to the second
        // click. If it lands on the same point, the region widens by one point; at n it becomes n
        // - 1..n. If it is to the left, the second click becomes the left edge.
        if (i > LastPoint) {
            RightEdge = i;
        } else if (i == LastPoint) {
            RightEdge = static_cast<int16_t>(i + 1);
            if (RightEdge > n_) {
                RightEdge = n_;
                LastPoint = static_cast<int16_t>(n_ - 1);
            }
        } else {
            LastPoint = i;
        }
        // Points LastPoint + 1..RightEdge become unset. The left edge keeps its value as the start
        // of the first segment.
        std::fill(work_.begin() + LastPoint + 1, work_.begin() + RightEdge + 1, UnsetMarker);
        PickingEdges = false;
    }
    // A region starting at point 0 asks for the DC click before any segment.
    DcPending = LastPoint == 0;
    c.to = i;
    return c;
}

CurveDrawing::Click CurveDrawing::click(double x, double y)
{
    if (!Drawing)
        return {};
    if (PickingEdges)
        return pickEdge(std::clamp<int16_t>(PointIndexOfX(x, n_), 0, n_));
    Click c;
    if (DcPending) {
        c.kind = ClickKind::Dc;
        LastPoint = 0;
        work_[0] = DbOfMouseY(y);
        DcPending = false;
        c.to = 0;
    } else {
        c.kind = ClickKind::Segment;
        int16_t i = PointIndexOfX(x, n_);
        // A segment always moves right by at least one point and never beyond the right edge, so
        // each click sets a new point.
        if (i <= LastPoint)
            i = static_cast<int16_t>(LastPoint + 1);
        if (i > RightEdge)
            i = RightEdge;
        work_[i] = DbOfMouseY(y);
        c.from = LastPoint;
        c.to = i;
        LastPoint = i;
    }
    c.completes = c.to == RightEdge;
    return c;
}

void CurveDrawing::Complete()
{
    // Drawing is cleared first, so point() reads the model from here on.
    Drawing = false;
    FillUnsetRuns(work_.data(), n_);
    commit();
}

void CurveDrawing::Abort()
{
    // reset also ends edge picking and any pending DC click, before the undo copy goes back into
    // both the work copy and the model.
    reset();
    const float* undo = CurveEditGlobals().CurveUndo.data();
    std::copy(undo, undo + n_ + 1, work_.begin());
    commit();
}

void CurveDrawing::Normalize()
{
    // Normalize works on the model directly, not on the work copy. For example, if the top is -12,
    // every point rises by 12.
    float* model = row_();
    const float top = *std::max_element(model, model + n_ + 1);
    for (int i = 0; i <= n_; ++i)
        model[i] -= top;
}

CurveDrawing::Readout CurveDrawing::readout(double x, double y) const
{
    int16_t i = PointIndexOfX(x, n_);
    if (!Drawing) {
        i = std::clamp<int16_t>(i, 0, n_);
        return {ReadoutKind::Point, i, point(i)};
    }
    // While drawing, the index is held within LastPoint..RightEdge. During edge picking LastPoint
    // is -1, so the range is 0..RightEdge.
    if (i < 0)
        i = 0;
    else if (i > RightEdge)
        i = RightEdge;
    else if (i < LastPoint)
        i = LastPoint;
    if (PickingEdges)
        return {ReadoutKind::Point, i, point(i)};
    if (DcPending)
        return {ReadoutKind::Dc, 0, DbOfMouseY(y)};
    return {ReadoutKind::Drawn, i, DbOfMouseY(y)};
}

} // namespace panels
