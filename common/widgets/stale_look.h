// How a plot shows data the unit no longer refreshes: its polled traces dimmed, under the note
// that the main window's status box shows at the same time.
#pragma once

#include <QColor>

class QPainter;
class QRectF;

namespace common {

inline constexpr const char* NoReplyText = "No reply from the unit";

// A trace colour as drawn while its data is stale (the plots are black).
QColor staleColour(const QColor& colour);

// The note, centred in area.
void drawStaleNote(QPainter& painter, const QRectF& area);

} // namespace common
