/*
 * Draws a bar through an off-screen image that is rebuilt only when needed. Refresh and enable
 * changes mark the image stale, and paintEvent or renderedImage then re-render it through paintBar
 * with the values the subclass supplies. Resizing and hiding discard the image, so the next use
 * builds one of the current size and pixel ratio.
 */
#include "common/widgets/bar_widget.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <qdrawutil.h>

#include "common/widgets/control_support.h"

namespace common {

BarWidget::BarWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BarWidget::~BarWidget() = default;

void BarWidget::Refresh()
{
    stale_ = true;
    update();
}

bool BarWidget::needsRender() const
{
    const qreal ratio = devicePixelRatioF();
    // A zero-sized widget is treated as 1x1 so the image is never empty, and a changed pixel
    // ratio, as on a move to a 2x screen, forces a render too.
    return stale_ || buffer_.isNull() || buffer_.devicePixelRatio() != ratio ||
           buffer_.size() != size().expandedTo(QSize(1, 1)) * ratio;
}

QImage BarWidget::renderedImage()
{
    if (needsRender()) {
        render();
    }
    return buffer_;
}

void BarWidget::render()
{
    const qreal ratio = devicePixelRatioF();
    const QSize s = size().expandedTo(QSize(1, 1));
    if (buffer_.size() != s * ratio || buffer_.devicePixelRatio() != ratio) {
        // The image is in device pixels: a 100x20 widget at ratio 2 gets 200x40, which
        // setDevicePixelRatio lets drawImage show at logical size.
        buffer_ = QImage(s * ratio, QImage::Format_RGB32);
        buffer_.setDevicePixelRatio(ratio);
    }
    QPainter p(&buffer_);
    paintBar(p, size(), drawing(), barOrientation(), barBackColor(), barBorderStyle(), barBorderColor(), !isEnabled());
    stale_ = false;
}

void BarWidget::paintEvent(QPaintEvent*)
{
    if (needsRender()) {
        render();
    }
    QPainter p(this);
    p.drawImage(0, 0, buffer_);
}

void BarWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Greying depends on isEnabled, so an enable change must invalidate the image.
    if (event->type() == QEvent::EnabledChange) {
        Refresh();
    }
}

void BarWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Clearing the image makes needsRender true at the next paint; hiding does the same, so a
    // hidden bar holds no image.
    buffer_ = QImage();
    stale_ = true;
}

void BarWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    buffer_ = QImage();
    stale_ = true;
}

namespace {

// Lit colours keep their brightness order in the upper half of the grey scale, clear of a dark
// background.
QColor tone(OleColor colour, bool greyed)
{
    const QColor c = toQColor(colour);
    if (!greyed) {
        return c;
    }
    // Greyed brightness lies between 128 and 255: black gives 128, white 255.
    const int g = 128 + qGray(c.rgb()) / 2;
    return QColor(g, g, g);
}

// One line across the bar, centred on pixel c of the long axis.
QRectF lineRect(bool vertical, double c, double thickness, QSize size)
{
    return vertical ? QRectF(0, c - thickness / 2, size.width(), thickness)
                    : QRectF(c - thickness / 2, 0, thickness, size.height());
}

void paintLines(QPainter& p, QSize size, const BarDrawing& d, bool vertical, bool greyed)
{
    if (d.extent <= 0) {
        return;
    }
    // Pixels per drawing unit on the long axis: a 200-pixel bar over extent 100 gives scale 2, so
    // pos 30 lands at pixel 60.
    const double scale = (vertical ? size.height() : size.width()) / static_cast<double>(d.extent);
    for (const BarLine& line : d.lines) {
        // A pen's width follows the horizontal scale of the mapping; at least one logical unit
        // and one pixel, so that neighbouring lines leave no gaps.
        const double thickness = std::max({1.0, line.width * (vertical ? 1.0 : scale), scale});
        p.fillRect(lineRect(vertical, line.pos * scale, thickness, size), tone(line.color, greyed));
    }
}

Qt::PenStyle penStyle(int32_t style)
{
    switch (style) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

void paintMarkers(QPainter& p, QSize size, const BarDrawing& d, bool vertical, bool greyed)
{
    if (d.markerExtent <= 0) {
        return;
    }
    const double scale = (vertical ? size.height() : size.width()) / static_cast<double>(d.markerExtent);
    for (const BarMarker& m : d.markers) {
        // A marker is at least one pixel thick but, unlike a gradient line, may be thinner than
        // one scale step.
        const double thickness = std::max(1.0, m.width * (vertical ? 1.0 : scale));
        const QColor colour = tone(TranslateSystemColor(m.color), greyed);
        const double c = m.pos * scale;
        // Wide pens draw solid whatever their style, as the platform's pens did.
        if (m.width > 1 || penStyle(m.style) == Qt::SolidLine) {
            p.fillRect(lineRect(vertical, c, thickness, size), colour);
            continue;
        }
        // Styled markers are one pixel wide; flat caps keep the line from reaching past its end
        // points.
        QPen pen(colour, 1, penStyle(m.style), Qt::FlatCap);
        p.setPen(pen);
        if (vertical) {
            p.drawLine(QPointF(0, c), QPointF(size.width(), c));
        } else {
            p.drawLine(QPointF(c, 0), QPointF(c, size.height()));
        }
    }
}

void paintBorder(QPainter& p, QSize size, int32_t style, OleColor borderColor, const QPalette& pal)
{
    const QRect r(QPoint(0, 0), size);
    switch (style) {
    case BorderBump:
        qDrawShadeRect(&p, r, pal, false, 1);
        break;
    case BorderEtched:
        qDrawShadeRect(&p, r, pal, true, 1);
        break;
    case BorderRaised:
        qDrawWinPanel(&p, r, pal, false);
        break;
    case BorderSingle:
        p.setPen(QPen(toQColor(borderColor), 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen's drawRect covers one pixel more each way, so the shrunk rectangle puts
        // the outline on the last row and column.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    case BorderSunken:
        qDrawWinPanel(&p, r, pal, true);
        break;
    default:
        break;
    }
}

} // namespace

void paintBar(QPainter& p, QSize size, const BarDrawing& d, int32_t orientation, OleColor back, int32_t borderStyle,
              OleColor borderColor, bool greyed)
{
    p.fillRect(QRect(QPoint(0, 0), size), toQColor(back));
    const bool vertical = isVerticalBar(orientation);
    // The clip keeps lines and markers inside the surface; save and restore lift it and the marker
    // pen before the border is drawn.
    p.save();
    p.setClipRect(QRect(QPoint(0, 0), size));
    paintLines(p, size, d, vertical, greyed);
    paintMarkers(p, size, d, vertical, greyed);
    p.restore();
    // A fixed palette gives the 3-D borders the same greys whatever the application's theme.
    QPalette pal;
    pal.setColor(QPalette::Light, QColor(255, 255, 255));
    pal.setColor(QPalette::Midlight, QColor(223, 223, 223));
    pal.setColor(QPalette::Button, QColor(192, 192, 192));
    pal.setColor(QPalette::Mid, QColor(160, 160, 160));
    pal.setColor(QPalette::Dark, QColor(128, 128, 128));
    pal.setColor(QPalette::Shadow, QColor(64, 64, 64));
    paintBorder(p, size, borderStyle, borderColor, pal);
}

} // namespace common
