// The custom output curves of the spectral inverse filters, drawn in the curve editor: the
// spectral inverse stage's (CtlCustomCurve) is only kept in the model until the stage is next
// built, while every full draw of the ASIF stage's (CtlBbCustomCurve) marks the broadband stage
// so that the next poll tick sends its ASIF settings.
#pragma once

#include "panels/curves/curve_editor.h"

namespace panels {

class CtlCustomCurve : public CurveEditor {
    Q_OBJECT
public:
    explicit CtlCustomCurve(QWidget* parent = nullptr);
};

class CtlBbCustomCurve : public CurveEditor {
    Q_OBJECT
public:
    explicit CtlBbCustomCurve(QWidget* parent = nullptr);

protected:
    void afterFullDraw() override;
};

// InitCustomCurveColors: the colours of both windows.
inline constexpr common::OleColor CustomSegmentColor = 0x00DCFF;
inline constexpr common::OleColor CustomCurveColor = 0xFFFFFF;
inline constexpr common::OleColor CustomGridColor = 0xFF8080;

} // namespace panels
