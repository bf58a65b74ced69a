#include "panels/spectral/spectrum_plot.h"

#include "common/widgets/control_support.h"
#include "panels/spectral/spectrum_plot_math.h"

#include <QPainter>
#include <QPainterPath>

namespace panels {

SpectrumPlot::SpectrumPlot(QWidget* parent) : common::PictureBox(parent)
{
    setObjectName("pbxSpec");
    setBackColor(0x000000);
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

void SpectrumPlot::setTrace(std::size_t index, std::span<const float, 460> y, common::OleColor colour)
{
    if (traces_.size() <= index)
        traces_.resize(index + 1);
    std::copy(y.begin(), y.end(), traces_[index].y.begin());
    traces_[index].colour = colour;
    update();
}

void SpectrumPlot::setMarkers(std::vector<int16_t> lines)
{
    markers_ = std::move(lines);
    update();
}

// Pens are one pixel wide (markers two) whatever the scale; values outside the plot are clipped.
void SpectrumPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), common::toQColor(BackColor()));
    p.setTransform(userToPixel());
    const double h = ScaleHeight();

    QPen grid(common::toQColor(GridColour), 0, Qt::DotLine);
    grid.setCosmetic(true);
    p.setPen(grid);
    const PlotGrid lines = PlotGridLines(rows_, columns_, h);
    for (float x : lines.x)
        p.drawLine(QPointF(x, 0), QPointF(x, h));
    for (float y : lines.y)
        p.drawLine(QPointF(0, y), QPointF(PlotWidth, y));

    for (const Trace& t : traces_) {
        QPen pen(common::toQColor(t.colour), 0, Qt::SolidLine);
        pen.setCosmetic(true);
        p.setPen(pen);
        QPainterPath path(QPointF(0, t.y[0]));
        for (int i = 1; i < 460; ++i)
            path.lineTo(i, t.y[i]);
        p.drawPath(path);
    }

    QPen marker(common::toQColor(MarkerColour), 2, Qt::SolidLine);
    marker.setCosmetic(true);
    p.setPen(marker);
    for (int16_t line : markers_) {
        const double x = LimitMarkerX(line);
        p.drawLine(QPointF(x, 0), QPointF(x, h));
    }
}

} // namespace panels
