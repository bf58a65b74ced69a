#include "common/widgets/slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <qdrawutil.h>

#include "common/widgets/control_support.h"

namespace common {

namespace {
constexpr int pointerLength = 11;
constexpr int pointerBreadth = 20;
} // namespace

Slider::Slider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

Slider::~Slider() = default;

double Slider::clamped(double v) const
{
    if (v < min_) {
        return min_;
    }
    if (v > max_) {
        return max_;
    }
    return v;
}

void Slider::move(double v, bool byUser)
{
    if (std::isnan(v)) {
        return;
    }
    v = clamped(v);
    if (v == position_) {
        return;
    }
    position_ = v;
    // A pointer moved while the window is minimized is drawn anew on restore; until then none
    // of it is on screen.
    if (!onScreen_) {
        paintedLength_ = -1;
    }
    update();
    emit positionChanged(position_);
    if (byUser) {
        emit userChanged(position_);
    }
}

// Up, Right, PageUp and the wheel turned away from the user move the pointer right (or up); on a
// reversed scale that end holds the smallest value.
double Slider::towardsFarEnd(double step) const
{
    return reverse_ ? -step : step;
}

double Slider::arrowTarget(int n) const
{
    const int towardsMax = reverse_ ? -n : n;
    return arrowSteps_ ? arrowSteps_(position_, towardsMax) : position_ + towardsMax * arrowStep_;
}

double Slider::pageTarget(int n) const
{
    const int towardsMax = reverse_ ? -n : n;
    return pageSteps_ ? pageSteps_(position_, towardsMax) : position_ + towardsMax * pageStep_;
}

void Slider::setPosition(double v)
{
    move(v, false);
}

void Slider::clampAfterRangeChange()
{
    update();
    move(position_, false);
}

void Slider::setPositionMin(double v)
{
    if (std::isnan(v)) {
        return;
    }
    min_ = v;
    clampAfterRangeChange();
}

void Slider::setPositionMax(double v)
{
    if (std::isnan(v)) {
        return;
    }
    max_ = v;
    clampAfterRangeChange();
}

void Slider::setReverseScale(bool v)
{
    reverse_ = v;
    update();
}

void Slider::setPointerColor(OleColor v)
{
    pointerColor_ = TranslateSystemColor(v);
    update();
}

QSize Slider::sizeHint() const
{
    return orientation_ == Qt::Horizontal ? QSize(150, pointerBreadth + 4) : QSize(pointerBreadth + 4, 150);
}

QSize Slider::minimumSizeHint() const
{
    return orientation_ == Qt::Horizontal ? QSize(pointerLength * 3, pointerBreadth)
                                          : QSize(pointerBreadth, pointerLength * 3);
}

int Slider::longLength() const
{
    return orientation_ == Qt::Horizontal ? width() : height();
}

// Fraction 0 at the low-value end; horizontal grows to the right, vertical upwards.
int Slider::pointerStart() const
{
    const int travel = std::max(longLength() - pointerLength, 0);
    const double span = max_ - min_;
    double f = span > 0 ? (position_ - min_) / span : 0.0;
    if (reverse_) {
        f = 1.0 - f;
    }
    const int along = static_cast<int>(std::nearbyint(f * travel));
    return orientation_ == Qt::Horizontal ? along : travel - along;
}

// A position set since the last paint (a box's commit when the focus left it for this slider,
// on the very press that took the focus) is not on screen yet: the user pressed on what was.
int Slider::drawnPointerStart() const
{
    return paintedLength_ == longLength() ? paintedStart_ : pointerStart();
}

QRect Slider::pointerRect() const
{
    const int start = pointerStart();
    if (orientation_ == Qt::Horizontal) {
        const int top = std::max((height() - pointerBreadth) / 2, 0);
        return QRect(start, top, pointerLength, std::min(pointerBreadth, height()));
    }
    const int left = std::max((width() - pointerBreadth) / 2, 0);
    return QRect(left, start, std::min(pointerBreadth, width()), pointerLength);
}

int Slider::along(const QPoint& pixel) const
{
    return orientation_ == Qt::Horizontal ? pixel.x() : pixel.y();
}

double Slider::positionAt(const QPoint& pixel) const
{
    const int travel = longLength() - pointerLength;
    if (travel <= 0) {
        return position_;
    }
    const int start = along(pixel) - pointerLength / 2;
    double f = std::clamp(static_cast<double>(start) / travel, 0.0, 1.0);
    if (orientation_ == Qt::Vertical) {
        f = 1.0 - f;
    }
    if (reverse_) {
        f = 1.0 - f;
    }
    return min_ + f * (max_ - min_);
}

void Slider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    // The groove along the middle of the long axis.
    QRect groove;
    if (orientation_ == Qt::Horizontal) {
        groove = QRect(pointerLength / 2, height() / 2 - 2, std::max(width() - pointerLength, 1), 4);
    } else {
        groove = QRect(width() / 2 - 2, pointerLength / 2, 4, std::max(height() - pointerLength, 1));
    }
    qDrawShadePanel(&p, groove, pal, true, 1, &pal.brush(QPalette::Dark));

    const QRect ptr = pointerRect();
    paintedStart_ = pointerStart();
    paintedLength_ = longLength();
    QColor face = toQColor(pointerColor_);
    if (!isEnabled()) {
        face = pal.color(QPalette::Disabled, QPalette::Button);
    }
    const QBrush fill(face);
    qDrawWinPanel(&p, ptr, pal, false, &fill);

    if (hasFocus()) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    dragging_ = true;
    emit pressed();
    // A press on the pointer only grabs it (a click that gives the focus changes no filter, and
    // keeps what a box committed as the focus came here); a press beside it brings the pointer's
    // middle there.
    const int fromPointer = along(at) - drawnPointerStart();
    if (fromPointer < 0 || fromPointer >= pointerLength) {
        move(positionAt(at), true);
    }
    pressAlong_ = along(at);
    pressPosition_ = position_;
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        return;
    }
    const int travel = longLength() - pointerLength;
    if (travel <= 0) {
        return;
    }
    // From where the drag began, so that the position keeps what the pixels cannot show.
    int pixels = along(event->position().toPoint()) - pressAlong_;
    if (orientation_ == Qt::Vertical) {
        pixels = -pixels;
    }
    const double perPixel = (max_ - min_) / travel;
    move(pressPosition_ + towardsFarEnd(pixels * perPixel), true);
}

void Slider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
    }
}

void Slider::wheelEvent(QWheelEvent* event)
{
    // Scrolling over a window must not edit a filter: the wheel acts only with the focus.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    // A sideways swipe or a tilted wheel is Left (positive) or Right; a turn away from the user
    // is Up. The platform turns the deltas round for natural scrolling and says so: undone, the
    // pointer follows the fingers.
    const QPoint delta = event->angleDelta();
    int angle = std::abs(delta.x()) > std::abs(delta.y()) ? -delta.x() : delta.y();
    if (event->inverted()) {
        angle = -angle;
    }
    // A touchpad or a fine wheel turns in parts of a notch; they add up to whole steps.
    wheelAngle_ += angle;
    const int notches = wheelAngle_ / 120;
    wheelAngle_ -= notches * 120;
    if (notches != 0) {
        move(arrowTarget(notches), true);
    }
}

void Slider::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    wheelAngle_ = 0;
}

// A minimize hides spontaneously and its restore shows the window's last picture without a
// repaint: the pointer drawn before it is still what the user sees. A plain show paints anew.
void Slider::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    onScreen_ = false;
    if (!event->spontaneous()) {
        paintedLength_ = -1;
    }
}

void Slider::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    onScreen_ = true;
}

void Slider::keyPressEvent(QKeyEvent* event)
{
    emit keyDown(keyCode(*event), shiftCode(event->modifiers()));
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        move(arrowTarget(1), true);
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        move(arrowTarget(-1), true);
        break;
    case Qt::Key_PageUp:
        move(pageTarget(1), true);
        break;
    case Qt::Key_PageDown:
        move(pageTarget(-1), true);
        break;
    case Qt::Key_Home:
        move(reverse_ ? max_ : min_, true);
        break;
    case Qt::Key_End:
        move(reverse_ ? min_ : max_, true);
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

} // namespace common
