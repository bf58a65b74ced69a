/*
 * Dims a trace colour to a third of its brightness (darker with factor 300) and draws the stale
 * note in light grey, centred in the area given.
 */
#include "common/widgets/stale_look.h"

#include <QPainter>
#include <QRectF>
#include <QString>

namespace common {

QColor staleColour(const QColor& colour)
{
    return colour.darker(300);
}

void drawStaleNote(QPainter& painter, const QRectF& area, const QString& note)
{
    // save and restore keep the caller's pen unchanged after the note is drawn.
    painter.save();
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    painter.drawText(area, Qt::AlignCenter, note);
    painter.restore();
}

} // namespace common
