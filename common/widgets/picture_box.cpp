/*
 * PictureBox keeps its drawing in an off-screen image and maps a user coordinate scale onto widget
 * pixels. In twips or pixel mode the origin is 0,0 and the extent follows the widget's size.
 * Setting any one of the four scale values first freezes the current four into a user scale.
 * userToPixel builds the one transform that toPixel, toUser, the mouse signals and
 * ScaleRectToPixels rely on. ensureImage matches the image to the widget's size and pixel ratio,
 * and every path that touches the image calls it first.
 */
#include "common/widgets/picture_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "common/numeric.h"
#include "common/widgets/control_support.h"

namespace common {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::~PictureBox() = default;

double PictureBox::twipsPerPixel() const
{
    const int dpi = logicalDpiX();
    // A twip is 1/1440 inch, so 96 dpi gives 15 twips per pixel; a non-positive dpi falls back to
    // 15.
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

double PictureBox::ScaleLeft() const
{
    return scaleMode_ == ScaleUser ? scaleLeft_ : 0.0;
}

double PictureBox::ScaleTop() const
{
    return scaleMode_ == ScaleUser ? scaleTop_ : 0.0;
}

double PictureBox::ScaleWidth() const
{
    if (scaleMode_ == ScaleUser) {
        return scaleWidth_;
    }
    // Any mode other than user or twips counts as pixels: a 200-pixel-wide box in twips at 96 dpi
    // reports 3000.
    return width() * (scaleMode_ == ScaleTwips ? twipsPerPixel() : 1.0);
}

double PictureBox::ScaleHeight() const
{
    if (scaleMode_ == ScaleUser) {
        return scaleHeight_;
    }
    return height() * (scaleMode_ == ScaleTwips ? twipsPerPixel() : 1.0);
}

// Setting one value of the scale keeps the other three as they are now.
void PictureBox::toUserScale()
{
    // scaleMode_ changes last: the getters still compute from the old mode while the four values
    // are read.
    if (scaleMode_ != ScaleUser) {
        scaleLeft_ = ScaleLeft();
        scaleTop_ = ScaleTop();
        scaleWidth_ = ScaleWidth();
        scaleHeight_ = ScaleHeight();
        scaleMode_ = ScaleUser;
    }
}

void PictureBox::setScaleLeft(double v)
{
    toUserScale();
    scaleLeft_ = v;
}

void PictureBox::setScaleTop(double v)
{
    toUserScale();
    scaleTop_ = v;
}

void PictureBox::setScaleWidth(double v)
{
    toUserScale();
    scaleWidth_ = v;
}

void PictureBox::setScaleHeight(double v)
{
    toUserScale();
    scaleHeight_ = v;
}

void PictureBox::setScaleMode(int32_t mode)
{
    // The stored user values are untouched, so returning to ScaleUser brings back the last ones
    // set.
    scaleMode_ = mode;
}

void PictureBox::setForeColor(OleColor v)
{
    foreColor_ = TranslateSystemColor(v);
}

void PictureBox::setBackColor(OleColor v)
{
    // The kept drawing is not repainted; only Cls and area added by a resize use the new colour.
    backColor_ = TranslateSystemColor(v);
}

QTransform PictureBox::userToPixel() const
{
    // A zero extent maps everything onto the origin instead of dividing by zero.
    const double w = ScaleWidth();
    const double h = ScaleHeight();
    // With ScaleLeft 10, ScaleWidth 100 and a 200-pixel width, sx is 2 and the x offset is -20, so
    // user x 60 lands at pixel 100.
    const double sx = w != 0 ? width() / w : 0.0;
    const double sy = h != 0 ? height() / h : 0.0;
    return QTransform(sx, 0, 0, sy, -ScaleLeft() * sx, -ScaleTop() * sy);
}

QPointF PictureBox::toPixel(QPointF user) const
{
    return userToPixel().map(user);
}

QPointF PictureBox::toUser(QPointF pixel) const
{
    bool invertible = false;
    const QTransform inverse = userToPixel().inverted(&invertible);
    // A zero extent makes the transform singular, and then every pixel maps to the scale's origin.
    return invertible ? inverse.map(pixel) : QPointF(ScaleLeft(), ScaleTop());
}

void PictureBox::Cls()
{
    ensureImage();
    image_.fill(toQColor(backColor_));
    update();
}

QImage& PictureBox::image()
{
    ensureImage();
    return image_;
}

// The kept drawing follows the surface's size; what was drawn stays, new area is background.
void PictureBox::ensureImage()
{
    const qreal ratio = devicePixelRatioF();
    // A zero-sized widget still gets a 1x1 image, so the image is never null after this call.
    const QSize s = size().expandedTo(QSize(1, 1));
    // A move to a screen with another pixel ratio rebuilds the image even when the size is
    // unchanged.
    if (image_.size() == s * ratio && image_.devicePixelRatio() == ratio) {
        return;
    }
    // Device pixels, so that drawing stays sharp on scaled screens; painters work in widget pixels.
    QImage grown(s * ratio, QImage::Format_RGB32);
    grown.setDevicePixelRatio(ratio);
    grown.fill(toQColor(backColor_));
    // The old drawing is copied at the top-left corner: shrinking crops it, and growing leaves
    // background in the new area.
    if (!image_.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, image_);
    }
    image_ = grown;
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ensureImage();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    ensureImage();
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

void PictureBox::emitMouse(QMouseEvent* event, int kind)
{
    const QPointF at = toUser(event->position());
    // A move has no button of its own, so it reports the held buttons instead.
    const int16_t button = kind == 1 ? mouseButtonCode(Qt::NoButton) : mouseButtonCode(event->button());
    int16_t held = 0;
    // Only the left, right and middle buttons count; left and right held together give 1 | 2 = 3.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (event->buttons() & b) {
            held |= mouseButtonCode(b);
        }
    }
    const int16_t shift = shiftCode(event->modifiers());
    const float x = static_cast<float>(at.x());
    const float y = static_cast<float>(at.y());
    // Kind 0 is a press, 1 a move, and any other value a release.
    switch (kind) {
    case 0:
        emit mouseDown(button, shift, x, y);
        break;
    case 1:
        emit mouseMove(held, shift, x, y);
        break;
    default:
        emit mouseUp(button, shift, x, y);
        break;
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    emitMouse(event, 0);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    emitMouse(event, 1);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    emitMouse(event, 2);
}

void ScaleRectToPixels(const PictureBox& picture, ScaleRect& rect, int32_t scaleMode)
{
    // Any mode other than twips is taken as pixels.
    const double unit = scaleMode == PictureBox::ScaleTwips ? picture.twipsPerPixel() : 1.0;
    const double newWidth = picture.width() * unit;
    const double newHeight = picture.height() * unit;
    // A zero extent gives a factor of 0, and then every edge collapses to 0.
    const float fx = picture.ScaleWidth() != 0 ? static_cast<float>(newWidth / picture.ScaleWidth()) : 0.0f;
    const float fy = picture.ScaleHeight() != 0 ? static_cast<float>(newHeight / picture.ScaleHeight()) : 0.0f;
    const double left = picture.ScaleLeft();
    const double top = picture.ScaleTop();
    // With ScaleLeft 10 and a factor of 2, a left edge of 30 becomes (30 - 10) * 2 = 40.
    rect.left = saturateToInt32((rect.left - left) * fx);
    rect.right = saturateToInt32((rect.right - left) * fx);
    rect.top = saturateToInt32((rect.top - top) * fy);
    rect.bottom = saturateToInt32((rect.bottom - top) * fy);
}

void DrawTextAt(PictureBox& picture, const QString& text, int16_t x, int16_t y, OleColor colour)
{
    ScaleRect rect{x, y, 0, 0};
    // Only left and top carry the point; right and bottom stay 0.
    ScaleRectToPixels(picture, rect, PictureBox::ScalePixels);
    QImage& image = picture.image();
    if (image.isNull()) {
        return;
    }
    // The image has its device pixel ratio set, so the painter places the text in widget pixels.
    QPainter p(&image);
    p.setFont(picture.font());
    p.setPen(toQColor(TranslateSystemColor(colour)));
    // Top-left anchored and unclipped, as the platform's text call with an empty rectangle.
    p.drawText(QRectF(rect.left, rect.top, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    picture.update();
}

} // namespace common
