/*
 * Paints the coefficient graph from the State it holds and turns mouse events into a signal in
 * coefficient units. paintEvent hands the painter to paintFrame, which fills black and then lays
 * the grid, the trace, the marker line and the note over it in that order, so each later layer
 * covers the earlier ones. drawTrace maps coefficient k to x = (k - graphStartCoef) * width /
 * shown and value v to y = (halfRange - v) * height / (2 * halfRange). When there are more than
 * two points per pixel column, drawTrace passes them to drawColumns instead. The mouse handlers
 * map pixel x back to coefficients through unitX.
 */
#include "analysis/coef_graph.h"

#include "analysis/display_grid.h"
#include "analysis/spectrum_plot.h"
#include "common/widgets/control_support.h"
#include "common/widgets/stale_look.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace analysis {

namespace {

// Nine rows put grid lines at each tenth of the height, so the fifth line lies at height / 2, the
// value 0.
constexpr int16_t GraphRows = 9;
constexpr int16_t GraphCols = 1;

} // namespace

CoefGraph::CoefGraph(QWidget* parent) : QWidget(parent)
{
    // The widget claims every pixel itself, so Qt skips erasing it; paintFrame's black fill keeps
    // that true.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QPointF CoefGraph::toPixel(double x, double value) const
{
    // A shown of 0 or less counts as 1, so nothing divides by zero. Example: shown 512 and width
    // 1024 put x 256 at pixel 512; halfRange 1 and height 300 put value +1 at 0, 0 at 150 and -1
    // at 300.
    const double across = std::max(state_.shown, 1);
    const double range = 2.0 * state_.halfRange;
    return {x * width() / across, (state_.halfRange - value) * height() / range};
}

float CoefGraph::unitX(qreal pixelX) const
{
    // The inverse of toPixel's x. Example: width 800, shown 256, pixel 400 gives 128. A zero-width
    // widget gives 0.
    return width() > 0 ? static_cast<float>(pixelX * std::max(state_.shown, 1) / width()) : 0.0f;
}

void CoefGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter);
}

void CoefGraph::paintFrame(QPainter& painter) const
{
    painter.fillRect(rect(), Qt::black);
    if (state_.grid)
        DrawGrid(painter, QRectF(rect()), GraphRows, GraphCols, GridColour);
    if (state_.trace)
        drawTrace(painter);
    if (state_.marker) {
        QPen pen(common::toQColor(MarkerColour));
        pen.setCosmetic(true);
        painter.setPen(pen);
        // The offset counts from the left edge in shown units and is clamped to 0..shown, so an
        // offset past the right edge draws at x = width.
        const qreal x = toPixel(std::clamp<int32_t>(state_.markerOffset, 0, state_.shown), 0).x();
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    if (state_.note)
        common::drawStaleNote(painter, QRectF(rect()), QString::fromStdString(*state_.note));
}

// A connected line through the shown coefficients, and on to the next one where the buffer has
// it, so that the trace reaches the right edge.
void CoefGraph::drawTrace(QPainter& painter) const
{
    // last reaches one past the shown span, capped at the buffer's end. Example: start 0 and shown
    // 256 draw points 0..256, and point 256 lands at x = width.
    const int32_t first = std::clamp<int32_t>(state_.graphStartCoef, 0, MaxCoefficients - 1);
    const int32_t last = std::min<int32_t>(first + state_.shown, MaxCoefficients - 1);
    const double sx = width() / static_cast<double>(std::max(state_.shown, 1));
    const double sy = height() / (2.0 * state_.halfRange);
    auto point = [&](int32_t k) {
        return QPointF((k - first) * sx, (state_.halfRange - state_.values[static_cast<std::size_t>(k)]) * sy);
    };
    const QColor live = common::toQColor(CoefTraceColour);
    const QColor colour = state_.stale ? common::staleColour(live) : live;
    // Example: width 400 and shown 1024 give 1025 points, more than 800, so the column fill is
    // used.
    if (last - first + 1 > 2 * width()) {
        drawColumns(painter, first, last, point, colour);
        return;
    }
    QPolygonF line;
    line.reserve(last - first + 1);
    for (int32_t k = first; k <= last; ++k)
        line.append(point(k));
    QPen pen(colour);
    pen.setCosmetic(true);
    painter.setPen(pen);
    // Values beyond halfRange map outside the widget; the clip keeps them there.
    painter.setClipRect(rect());
    painter.drawPolyline(line);
}

// With several coefficients to a pixel column the line covers, in each column, the span from its
// lowest to its highest point, joined to the previous column's last point: one run of pixels per
// column instead of thousands of steep segments.
void CoefGraph::drawColumns(QPainter& painter, int32_t first, int32_t last, const std::function<QPointF(int32_t)>& point,
                            const QColor& colour) const
{
    const int right = width() - 1;
    // Points are clamped into 0..width-1, so the extra point at x = width falls in the last
    // column.
    auto columnOf = [right](const QPointF& p) { return std::clamp(static_cast<int>(std::floor(p.x())), 0, right); };
    auto flush = [&](int column, double low, double high) {
        // A run lying wholly above or below the widget leaves top > bottom and draws nothing.
        const int top = std::max(static_cast<int>(std::floor(low)), 0);
        const int bottom = std::min(static_cast<int>(std::floor(high)), height() - 1);
        if (top <= bottom)
            painter.fillRect(QRect(column, top, 1, bottom - top + 1), colour);
    };
    QPointF p = point(first);
    int column = columnOf(p);
    double low = p.y();
    double high = p.y();
    for (int32_t k = first + 1; k <= last; ++k) {
        const QPointF q = point(k);
        const int c = columnOf(q);
        if (c != column) {
            flush(column, low, high);
            column = c;
            // A new column starts from the previous point, so the runs join. Example: y 40 in
            // column 3, then y 60 in column 4, makes column 4 start by covering 40..60.
            low = std::min(p.y(), q.y());
            high = std::max(p.y(), q.y());
        } else {
            low = std::min(low, q.y());
            high = std::max(high, q.y());
        }
        p = q;
    }
    // The last column is still open when the loop ends.
    flush(column, low, high);
}

void CoefGraph::mousePressEvent(QMouseEvent* event)
{
    // A press or release reports the button that changed; a move reports the buttons held.
    emit mouse(common::mouseButtonsCode(event->button()), unitX(event->position().x()));
}

void CoefGraph::mouseMoveEvent(QMouseEvent* event)
{
    emit mouse(common::mouseButtonsCode(event->buttons()), unitX(event->position().x()));
}

void CoefGraph::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouse(common::mouseButtonsCode(event->button()), unitX(event->position().x()));
}

} // namespace analysis
