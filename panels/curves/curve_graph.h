// The graph box of the curve editors: a black picture box in twips that keeps its drawing, with
// the red cursor line painted over it while the mouse is over the plot.
#pragma once

#include "common/widgets/picture_box.h"

namespace panels {

class CurveGraph : public common::PictureBox {
    Q_OBJECT

public:
    explicit CurveGraph(QWidget* parent = nullptr);

    // CursorX: the x of the cursor line in twips; NoCursor when none is drawn.
    static constexpr float NoCursor = -999.0f;
    float CursorX() const { return cursorX_; }
    void setCursorX(float x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    float cursorX_ = NoCursor;
};

} // namespace panels
