/*
 * Draws the evenly spaced dotted lines of a plot's grid inside the given area.
 */
#include "analysis/display_grid.h"

#include "common/widgets/control_support.h"

#include <QPainter>
#include <QPen>

namespace analysis {

void DrawGrid(QPainter& painter, const QRectF& area, int16_t rows, int16_t cols, common::OleColor colour)
{
    // save and restore leave the caller's pen as it was.
    painter.save();
    QPen pen(common::toQColor(colour));
    pen.setStyle(Qt::DotLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (int i = 1; i <= cols; ++i) {
        // Example: cols 1 gives one line at the horizontal middle; rows 9 give lines at each tenth
        // of the height.
        const qreal x = area.left() + i * area.width() / (cols + 1);
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (int i = 1; i <= rows; ++i) {
        const qreal y = area.top() + i * area.height() / (rows + 1);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    painter.restore();
}

} // namespace analysis
