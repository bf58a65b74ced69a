// The static transfer curve of a limiter/compressor/expander stage and its editing with the
// mouse, without any drawing: the curve's points on the graph's 6000 x 6000 unit scale, what a
// press holds and what a drag sets. Input level i dB lies at x = 6000 + 60 i, output level o dB
// at y = -60 o (0 dB at the top). Arithmetic is single precision, rounding ties to even.
#pragma once

#include <cstdint>

namespace panels::lce {

constexpr int GraphUnits = 6000;  // the graph's width and height
constexpr float GrabTolerance = 125;

// The four values the curve is drawn from: limiting threshold L and compression threshold C in
// dB, compression ratio R (R:1) and expansion ratio E (1:E).
struct CurveValues {
    int16_t L = 0;
    int16_t C = 0;
    float R = 1;
    float E = 1;
};

// P0 (input 0 dB at output L), P1 the limiting knee, P2 the compression knee, P3 where the
// expansion segment meets the left edge (usually far below the graph, hence 32 bits).
struct TransferCurve {
    int16_t x0 = 0, y0 = 0;
    int16_t x1 = 0, y1 = 0;
    int16_t x2 = 0, y2 = 0;
    int16_t x3 = 0;
    int32_t y3 = 0;
    bool operator==(const TransferCurve&) const = default;
};

TransferCurve CalcTransferCurve(const CurveValues& v);

// The element a press holds; at most one at a time.
enum class Grab {
    None,
    GrabBothThresholds,  // both threshold lines while they coincide (C = L)
    GrabLimitLine,
    GrabCompLine,
    GrabLimitSegment,
    GrabCompSegNearC,    // compression segment, its half nearer the compression threshold
    GrabCompSegNearL,
    GrabExpSegLow,       // expansion segment, picked in the lower part of the graph
    GrabExpSegHigh,
};

// What a left press at (x, y) holds.
Grab HitTest(const CurveValues& v, float x, float y);

// The up-down a drag sets, and its new value (dB, or tenths for the ratios).
enum class DragTarget { None, LimitThresh, CompThresh, CompRatio, ExpRatio };
struct DragStep {
    DragTarget target = DragTarget::None;
    int32_t value = 0;
    bool operator==(const DragStep&) const = default;
};

// A move to (x, y) with the left button alone while held is held. Moving off coinciding lines
// picks one of them, which changes held. Moves outside the held element's region set nothing.
DragStep Drag(Grab& held, const CurveValues& v, float x, float y);

struct GraphOffset {
    float x = 0;
    float y = 0;
    bool operator==(const GraphOffset&) const = default;
};

// A press holds what the user saw under the pointer (curve seen), but the commit of a typed value
// that the press made first may have moved it (to curve v). The held element then follows the
// pointer's travel from where it now stands instead of jumping back under the pointer: the drag
// adds the returned offset to the pointer. None when the element did not move; coinciding lines
// the commit parted become the line that stayed under the pointer.
GraphOffset PressOffset(Grab& held, const CurveValues& seen, const CurveValues& v, float x, float y);

} // namespace panels::lce
