/*
 * Paints the analyser plot from the State the window fills in, and reports mouse input in plot
 * units. Plot units run 0 to SpectrumLines across and 0 to PlotFloor down. toPixel and unitX scale
 * them to the widget's current size, so the picture stretches with the window. paintEvent hands
 * off to paintFrame, which draws in this order: black fill, grid, trace 1, trace 2, marker,
 * legends and the note, so each later layer covers the earlier ones. Each mouse event goes out
 * through the mouse signal as a button code and an x in plot units.
 */
#include "analysis/spectrum_plot.h"

#include "analysis/display_grid.h"
#include "common/widgets/control_support.h"
#include "common/widgets/stale_look.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

namespace analysis {

namespace {

constexpr double UnitsWide = SpectrumLines; // line 460 is the right edge
// A trace value is measured down from the top, so a value of PlotFloor lands on the bottom edge.
constexpr double UnitsHigh = PlotFloor;
constexpr int16_t PlotRows = 6;
constexpr int16_t PlotCols = 7;
// Where the legends stand, in plot units: top right, "Trace 1" above "Trace 2".
constexpr QPointF Legend1At(409, 1);
constexpr QPointF Legend2At(409, 7);

} // namespace

SpectrumPlot::SpectrumPlot(QWidget* parent) : QWidget(parent)
{
    // paintFrame fills the whole rectangle black first, so Qt need not erase the background before
    // each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Traces start at PlotFloor, so a shown trace lies flat along the bottom edge until values are
    // set.
    state_.trace1.fill(PlotFloor);
    state_.trace2.fill(PlotFloor);
}

QPointF SpectrumPlot::toPixel(QPointF unit) const
{
    return {unit.x() * width() / UnitsWide, unit.y() * height() / UnitsHigh};
}

float SpectrumPlot::unitX(qreal pixelX) const
{
    // A widget of zero width would divide by zero here, so x then reads as 0.
    return width() > 0 ? static_cast<float>(pixelX * UnitsWide / width()) : 0.0f;
}

void SpectrumPlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter);
}

void SpectrumPlot::paintFrame(QPainter& painter) const
{
    painter.fillRect(rect(), Qt::black);
    if (state_.grid)
        DrawGrid(painter, QRectF(rect()), PlotRows, PlotCols, GridColour);
    if (state_.showTrace1)
        drawTrace(painter, state_.trace1, common::toQColor(Trace1Colour));
    if (state_.showTrace2)
        drawTrace(painter, state_.trace2, common::toQColor(Trace2Colour));
    if (state_.marker) {
        QPen pen(common::toQColor(MarkerColour));
        pen.setCosmetic(true);
        painter.setPen(pen);
        // The marker is clamped to the plot's width, so an out-of-range line still draws at the
        // nearest edge.
        const qreal x = toPixel({std::clamp<double>(state_.markerLine, 0, UnitsWide), 0}).x();
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    drawLegends(painter);
    if (state_.note)
        common::drawStaleNote(painter, QRectF(rect()), QString::fromStdString(*state_.note));
}

void SpectrumPlot::drawTrace(QPainter& painter, const TraceValues& values, const QColor& colour) const
{
    QPolygonF line;
    line.reserve(SpectrumLines);
    const qreal sx = width() / UnitsWide;
    const qreal sy = height() / UnitsHigh;
    for (int i = 0; i < SpectrumLines; ++i)
        line.append(QPointF(i * sx, values[static_cast<std::size_t>(i)] * sy));
    // Old data keeps its trace but dims the colour, the same dimming the legends use.
    QPen pen(state_.stale ? common::staleColour(colour) : colour);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawPolyline(line);
}

void SpectrumPlot::drawLegends(QPainter& painter) const
{
    QFont f = font();
    f.setPointSizeF(state_.legendPoints);
    painter.setFont(f);
    const QFontMetrics metrics(f);
    auto legend = [&](const QPointF& at, const char* text, uint32_t colour) {
        const QColor live = common::toQColor(colour);
        painter.setPen(state_.stale ? common::staleColour(live) : live); // as dim as its trace
        // drawText treats the point as the baseline, so adding the ascent puts the top of the text
        // at the legend's unit position.
        painter.drawText(toPixel(at) + QPointF(0, metrics.ascent()), QString::fromLatin1(text));
    };
    if (state_.legend1)
        legend(Legend1At, "Trace 1", Trace1Colour);
    if (state_.legend2)
        legend(Legend2At, "Trace 2", Trace2Colour);
}

void SpectrumPlot::mousePressEvent(QMouseEvent* event)
{
    emit mouse(common::mouseButtonsCode(event->button()), unitX(event->position().x()));
}

void SpectrumPlot::mouseMoveEvent(QMouseEvent* event)
{
    // A move has no button of its own, so it reports the buttons held through buttons(), not
    // button().
    emit mouse(common::mouseButtonsCode(event->buttons()), unitX(event->position().x()));
}

void SpectrumPlot::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouse(common::mouseButtonsCode(event->button()), unitX(event->position().x()));
}

} // namespace analysis
