/*
 * Paints the spectrum plot from the state its setters store: grid size, traces, limit markers,
 * stale flag and note. Each setter only stores its value and calls update(), and paintEvent then
 * redraws everything from that state in a fixed order: background, dotted grid, traces in index
 * order, markers, and the note last so it sits on top. Grid and marker positions come from the
 * plot-math functions in plot units and are mapped to pixels through the picture box's user
 * transform.
 */
#include "panels/spectral/spectrum_plot.h"

#include "common/widgets/control_support.h"
#include "common/widgets/stale_look.h"
#include "device/polls.h"
#include "panels/spectral/spectrum_plot_math.h"

#include <QPainter>
#include <QPolygonF>

namespace panels {

SpectrumPlot::SpectrumPlot(QWidget* parent) : common::PictureBox(parent)
{
    setObjectName("pbxSpec");
    setBackColor(0x000000);
    // The default scale is 460 units wide and 700 high; setPlotHeight can change the height later.
    setScaleWidth(PlotWidth);
    setScaleHeight(700);
}

void SpectrumPlot::setPlotHeight(double units)
{
    setScaleHeight(units);
    update();
}

void SpectrumPlot::setGrid(int16_t rows, int16_t columns)
{
    rows_ = rows;
    columns_ = columns;
    update();
}

void SpectrumPlot::setTrace(std::size_t index, std::span<const float, 460> y, common::OleColor colour, bool polled)
{
    // Setting an index past the end grows the list. Traces in between keep their defaults (all y
    // 0, colour 0) and are drawn as such until they are set.
    if (traces_.size() <= index)
        traces_.resize(index + 1);
    std::copy(y.begin(), y.end(), traces_[index].y.begin());
    traces_[index].colour = colour;
    traces_[index].polled = polled;
    update();
}

void SpectrumPlot::clearTraces()
{
    traces_.clear();
    update();
}

void SpectrumPlot::setStale(bool stale)
{
    // An unchanged value skips the repaint.
    if (stale_ == stale)
        return;
    stale_ = stale;
    update();
}

void SpectrumPlot::setNote(const QString& note)
{
    if (note_ == note)
        return;
    note_ = note;
    update();
}

QString SpectrumPlot::shownNote() const
{
    // While stale, the no-reply text replaces any note that has been set.
    return stale_ ? QString::fromLatin1(device::NoReplyText) : note_;
}

void SpectrumPlot::setMarkers(std::vector<int16_t> lines)
{
    markers_ = std::move(lines);
    update();
}

// Points are mapped to pixels here so that the lines take the painter's fast path for thin pens;
// pens are one pixel wide (markers two) whatever the scale, and values outside the plot are clipped.
void SpectrumPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), common::toQColor(BackColor()));
    const QTransform toPixels = userToPixel();
    const double h = ScaleHeight();
    auto line = [&](QPointF a, QPointF b) { p.drawLine(toPixels.map(a), toPixels.map(b)); };

    p.setPen(QPen(common::toQColor(GridColour), 1, Qt::DotLine));
    const PlotGrid lines = PlotGridLines(rows_, columns_, h);
    for (float x : lines.x)
        line({x, 0}, {x, h});
    for (float y : lines.y)
        line({0, y}, {PlotWidth, y});

    // One polygon is reused for every trace, and all 460 points are overwritten each time.
    QPolygonF polyline(460);
    for (const Trace& t : traces_) {
        for (int i = 0; i < 460; ++i)
            polyline[i] = toPixels.map(QPointF(i, t.y[i]));
        const QColor colour = common::toQColor(t.colour);
        // Only polled traces are dimmed while stale; curves drawn from the settings keep their
        // colour.
        p.setPen(QPen(stale_ && t.polled ? common::staleColour(colour) : colour, 1));
        p.drawPolyline(polyline);
    }

    p.setPen(QPen(common::toQColor(MarkerColour), 2));
    for (int16_t marker : markers_) {
        // LimitMarkerX clamps the line to 0..460, so an out-of-range limit is drawn at the nearer
        // edge.
        const double x = LimitMarkerX(marker);
        line({x, 0}, {x, h});
    }
    // The no-reply note, or why a trace is missing, in one look.
    if (const QString note = shownNote(); !note.isEmpty())
        common::drawStaleNote(p, QRectF(rect()), note);
}

} // namespace panels
