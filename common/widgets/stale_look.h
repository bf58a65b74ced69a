// How a plot shows data the unit no longer refreshes: its polled traces dimmed, under a note that
// says why (the caller's text: this floor knows nothing of the link).
#pragma once

#include <QColor>

class QPainter;
class QRectF;
class QString;

namespace common {

// A trace colour as drawn while its data is stale (the plots are black).
QColor staleColour(const QColor& colour);

// The note, centred in area.
void drawStaleNote(QPainter& painter, const QRectF& area, const QString& note);

} // namespace common
