// The drawing state machine of the curve editors, without any window: the user gives an
// attenuation curve (dB over frequency, -60..0) point by point from left to right, either from
// scratch (New) or over a region after lowering the whole curve (Edit). The points still to be
// drawn are unset; when the last one of the region gets its value the unset runs are filled by
// straight lines in dB.
//
// The model's row never holds an unset point: the drawing works in its own copy, and the model
// is written only at the completion (after the fill), at Abort, at Normalize and, for an editor
// that sends the dropped curve at once, at Edit's drop; so a send that runs during a drawing sees
// a complete curve, and one that the editor did not ask for sees the curve the screen showed
// before the drawing.
#pragma once

#include "common/indexed_array.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace panels {

// The value of a point that waits for its value; any value above 0 counts as unset.
inline constexpr float UnsetMarker = 9999.0f;
inline bool IsUnset(float dB) { return dB > 0.0f; }

// The plot area in the graph box's twips: x 500..6900, y 100 (0 dB) to 2470 (-60 dB).
inline constexpr int16_t PlotLeft = 500;
inline constexpr int16_t PlotRight = 6900;
inline constexpr int16_t PlotTop = 100;
inline constexpr int16_t PlotBottom = 2470;
inline constexpr float CurveFloorDb = -60.0f;

// Shared by every editor and the edit-drop dialog; only one editor edits at a time.
struct CurveEditShared {
    common::IndexedArray<float, 0, 512> CurveUndo{};
    float EditDropDb = 0;         // the drop chosen in the edit-drop dialog
    int16_t EditDropProceed = 0;  // 1 Proceed, 0 Cancel
};
CurveEditShared& CurveEditGlobals();

// The point under a mouse x for a curve of points 0..n, not yet clamped (saturated to 16 bits).
int16_t PointIndexOfX(double x, int16_t n);
// The dB of a mouse y, limited to -60..0.
float DbOfMouseY(double y);

// Point k := point lo + (k - lo) x s on the straight line in dB from point lo to point hi, in
// single precision with s rounded first.
void InterpolateHiRes(float* curve, int16_t lo, int16_t k, int16_t hi);
// Fills every run of unset points among 1..n - 1 from its set neighbours. Point n anchors the
// last run: when it is unset itself it becomes 0 dB, so the fill never looks past it.
void FillUnsetRuns(float* curve, int16_t n);

class CurveDrawing {
public:
    // The model's row of the slot, read afresh at every access (points 0..n are used).
    using Row = std::function<float*()>;

    CurveDrawing(int16_t n, Row row);

    int16_t N() const { return n_; }
    // The point as the editor shows it: the drawing's copy while drawing, the model otherwise.
    float point(int i) const;

    // What a click did.
    enum class ClickKind { Ignored, FirstEdge, SecondEdge, Dc, Segment };
    struct Click {
        ClickKind kind = ClickKind::Ignored;
        int16_t from = 0;        // a segment's start point
        int16_t to = 0;          // the point that got its value
        bool completes = false;  // the region's last point got its value: call Complete
    };

    // What the readout shows for a mouse position.
    enum class ReadoutKind { Point, Dc, Drawn };
    struct Readout {
        ReadoutKind kind;
        int16_t index;  // the point (Point, Drawn)
        float dB;       // the point's value (Point) or the dB of the mouse (Dc, Drawn)
    };

    void New();
    // Proceed of the edit-drop dialog: lowers the curve by dropDb (not below -60) and waits for
    // the two edge clicks. The lowered curve goes into the model at once only with dropIntoModel;
    // otherwise the model keeps its curve until the drawing completes.
    void Edit(float dropDb, bool dropIntoModel);
    Click click(double x, double y);
    // Ends the drawing: fills the unset runs and writes the curve to the model.
    void Complete();
    // Leaves any drawing state with the curve as it was before New or Edit.
    void Abort();
    // Raises the curve so that its largest point is 0 dB.
    void Normalize();
    Readout readout(double x, double y) const;

    int16_t LastPoint = 0;
    int16_t RightEdge;
    bool Drawing = false;
    bool PickingEdges = false;
    bool DcPending = false;

private:
    void keepUndoCopy();
    void commit();
    void reset();
    Click pickEdge(int16_t i);

    int16_t n_;
    Row row_;
    std::vector<float> work_;
};

} // namespace panels
