#include "panels/fixed/lce_curve.h"

#include <algorithm>
#include <cmath>

#include "common/numeric.h"

namespace panels::lce {

namespace {

constexpr int16_t ThreshMin = -90;
constexpr int16_t ThreshMax = 0;
constexpr float RatioTenthsMin = 10;
constexpr float RatioTenthsMax = 1000;

// The output level of the compression knee, L - (L - C) / R.
float kneeOutput(const CurveValues& v) { return ((v.R - 1) * v.L + v.C) / v.R; }

float inputAt(float x) { return x / 60 - 100; }
float outputAt(float y) { return y / -60; }

// A distance in graph units as a whole number of dB: rounded, then divided by -60 truncating
// toward zero, then held to the threshold range.
int16_t thresholdFor(float units)
{
    const int64_t whole = common::saturateRound(units, INT32_MIN, INT32_MAX) / -60;
    return static_cast<int16_t>(std::clamp<int64_t>(whole, ThreshMin, ThreshMax));
}

// A slope in tenths, clamped before it is narrowed; nothing for a slope that is not finite.
DragStep ratioStep(DragTarget target, float slope)
{
    const float tenths = slope * 10;
    if (!std::isfinite(tenths)) {
        return {};
    }
    return {target, static_cast<int32_t>(common::roundEven(std::clamp(tenths, RatioTenthsMin, RatioTenthsMax)))};
}

bool within(float a, float centre) { return centre - GrabTolerance < a && a < centre + GrabTolerance; }

// The point of the held element of curve v that a press at (x, y) stands for: a threshold line
// at its own x and the press's height, a segment at the press's input level and its own output
// there (unrounded, so that a drag back to it sets the value it has).
GraphOffset anchorOf(Grab held, const CurveValues& v, float x, float y)
{
    const float i = inputAt(x);
    switch (held) {
    case Grab::GrabBothThresholds:
    case Grab::GrabLimitLine: return {GraphUnits + 60.0f * v.L, y};
    case Grab::GrabCompLine: return {GraphUnits + 60.0f * v.C, y};
    case Grab::GrabLimitSegment: return {x, -60.0f * v.L};
    case Grab::GrabCompSegNearC:
    case Grab::GrabCompSegNearL: return {x, -60.0f * ((i + (v.R - 1) * v.L) / v.R)};
    case Grab::GrabExpSegLow:
    case Grab::GrabExpSegHigh: return {x, -60.0f * ((i - v.C) * v.E + kneeOutput(v))};
    case Grab::None: break;
    }
    return {x, y};
}

} // namespace

TransferCurve CalcTransferCurve(const CurveValues& v)
{
    TransferCurve p;
    p.x0 = GraphUnits;
    p.y0 = static_cast<int16_t>(-60 * v.L);
    p.x1 = static_cast<int16_t>(GraphUnits + 60 * v.L);
    p.y1 = p.y0;
    p.x2 = static_cast<int16_t>(GraphUnits + 60 * v.C);
    p.y2 = common::saturateToInt16(-60 * ((v.R - 1) * v.L + v.C) / v.R);
    p.x3 = 0;
    p.y3 = common::saturateToInt32(-60 * ((-100 - v.C) * v.E + kneeOutput(v)));
    return p;
}

Grab HitTest(const CurveValues& v, float x, float y)
{
    const TransferCurve p = CalcTransferCurve(v);
    const float i = inputAt(x);
    // The compression and expansion segments' y under the pointer.
    const float t = -60.0f * static_cast<float>(common::saturateToInt32((i + (v.R - 1) * v.L) / v.R));
    const float u = -60.0f * static_cast<float>(common::saturateToInt32(std::min(100.0f, (i - v.C) * v.E + kneeOutput(v))));
    const float x1 = p.x1;
    const float x2 = p.x2;
    if (within(x, x1) && v.C == v.L) {
        return Grab::GrabBothThresholds;
    }
    if (x1 + GrabTolerance < x && x < GraphUnits && within(y, -60.0f * v.L)) {
        return Grab::GrabLimitSegment;
    }
    if (within(x, x1)) {
        return Grab::GrabLimitLine;
    }
    if (x2 + GrabTolerance < x && x < x1 - GrabTolerance && within(y, t)) {
        return x < x2 + (x1 - x2) / 2 ? Grab::GrabCompSegNearC : Grab::GrabCompSegNearL;
    }
    if (within(x, x2)) {
        return Grab::GrabCompLine;
    }
    if (x < x2 - GrabTolerance && within(y, u)) {
        return y > (GraphUnits - p.y2) / 2.0f ? Grab::GrabExpSegLow : Grab::GrabExpSegHigh;
    }
    return Grab::None;
}

GraphOffset PressOffset(Grab& held, const CurveValues& seen, const CurveValues& v, float x, float y)
{
    if (held == Grab::GrabBothThresholds && v.C != v.L) {
        if (v.L == seen.L) {
            held = Grab::GrabLimitLine;
        } else if (v.C == seen.C) {
            held = Grab::GrabCompLine;
        }
    }
    const GraphOffset now = anchorOf(held, v, x, y);
    if (now == anchorOf(held, seen, x, y)) {
        return {};
    }
    return {now.x - x, now.y - y};
}

DragStep Drag(Grab& held, const CurveValues& v, float x, float y)
{
    const TransferCurve p = CalcTransferCurve(v);
    const float i = inputAt(x);
    const float o = outputAt(y);
    switch (held) {
    case Grab::GrabBothThresholds:
        if (!(600 < x && x < GraphUnits)) {
            return {};
        }
        held = x < GraphUnits + 60 * v.C ? Grab::GrabCompLine : Grab::GrabLimitLine;
        return Drag(held, v, x, y);
    case Grab::GrabLimitSegment:
        if (p.x1 < x && x < GraphUnits && y < -60 * v.C) {
            return {DragTarget::LimitThresh, thresholdFor(y)};
        }
        return {};
    case Grab::GrabLimitLine:
        if (p.x2 - 60 <= x && x <= GraphUnits) {
            return {DragTarget::LimitThresh, thresholdFor(GraphUnits - x)};
        }
        return {};
    case Grab::GrabCompSegNearC:
    case Grab::GrabCompSegNearL:
        // Below the limiting level o < L, so the slope from the limiting knee never divides by zero
        // in exact arithmetic; in single precision a hair below it may, and then nothing moves.
        if (p.y1 < y && y < GraphUnits) {
            return ratioStep(DragTarget::CompRatio, (i - v.L) / (o - v.L));
        }
        return {};
    case Grab::GrabCompLine:
        if (600 <= x && x <= GraphUnits + 60 * v.L) {
            return {DragTarget::CompThresh, thresholdFor(GraphUnits - x)};
        }
        return {};
    case Grab::GrabExpSegLow:
    case Grab::GrabExpSegHigh:
        if (i < v.C) {
            return ratioStep(DragTarget::ExpRatio, (o * v.R - v.C - (v.R - 1) * v.L) / ((i - v.C) * v.R));
        }
        return {};
    case Grab::None:
        break;
    }
    return {};
}

} // namespace panels::lce
