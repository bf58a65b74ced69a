// The configuration windows of a hi-res graphic stage (CtlHiRes, general type 12) and of a
// spectral graphic equaliser (CtlEDGE, equaliser type 1): the stage's attenuation curve is drawn
// in the curve editor, and the PC designs the stage's taps from it and sends them the moment a
// drawing completes (1024 taps from 460 points, or the equaliser's 256 from 115).
#pragma once

#include "panels/curves/curve_editor.h"

namespace panels {

class CtlHiRes : public CurveEditor {
    Q_OBJECT
public:
    explicit CtlHiRes(QWidget* parent = nullptr);

protected:
    void MarkCurveChanged() override;
};

class CtlEDGE : public CurveEditor {
    Q_OBJECT
public:
    explicit CtlEDGE(QWidget* parent = nullptr);

protected:
    void MarkCurveChanged() override;
    bool showsInCoefficientDisplay() const override { return false; }
};

// InitGraphicCurveColors: the colours of both windows.
inline constexpr common::OleColor GraphicSegmentColor = 0x00A0FF;
inline constexpr common::OleColor GraphicCurveColor = 0xFF8080;
inline constexpr common::OleColor GraphicGridColor = 0x808080;

} // namespace panels
