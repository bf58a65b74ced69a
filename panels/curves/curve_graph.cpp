/*
 * Paints the red cursor line over the graph box's kept drawing. setCursorX stores the x and
 * repaints, paintEvent draws the line after the box, and leaving the widget clears the line.
 */
#include "panels/curves/curve_graph.h"

#include "panels/curves/curve_drawing.h"

#include <QPainter>

namespace panels {

CurveGraph::CurveGraph(QWidget* parent) : common::PictureBox(parent)
{
    setObjectName("FilterDisplay");
    setBackColor(0x000000);
    setMouseTracking(true);
}

void CurveGraph::setCursorX(float x)
{
    // An unchanged x returns early, so mouse moves that keep the same position cause no repaint.
    if (x == cursorX_)
        return;
    cursorX_ = x;
    update();
}

void CurveGraph::paintEvent(QPaintEvent* event)
{
    common::PictureBox::paintEvent(event);
    if (cursorX_ == NoCursor)
        return;
    QPainter p(this);
    p.setPen(QPen(Qt::red, 2));
    // The line spans the plot from PlotTop to PlotBottom at the cursor's twips x, mapped to
    // pixels.
    const QPointF top = toPixel({cursorX_, double(PlotTop)});
    const QPointF bottom = toPixel({cursorX_, double(PlotBottom)});
    p.drawLine(top, bottom);
}

// The mouse left the graph for the window or elsewhere: the cursor line goes.
void CurveGraph::leaveEvent(QEvent* event)
{
    common::PictureBox::leaveEvent(event);
    setCursorX(NoCursor);
}

} // namespace panels
