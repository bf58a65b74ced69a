// A drawing surface with a user scale: ScaleLeft/Top/Width/Height map the surface to the units the
// windows draw and take mouse positions in. What is drawn is kept in an image, so the surface
// shows the last drawing whenever it is repainted.
#pragma once

#include <QImage>
#include <QTransform>
#include <QWidget>
#include <cstdint>

#include "common/level_bar_model.h"

namespace common {

class PictureBox : public QWidget {
    Q_OBJECT

public:
    enum ScaleModes : int32_t { ScaleUser = 0, ScaleTwips = 1, ScalePixels = 3 };

    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // Setting any of the four makes the scale a user scale.
    double ScaleLeft() const;
    void setScaleLeft(double v);
    double ScaleTop() const;
    void setScaleTop(double v);
    double ScaleWidth() const;
    void setScaleWidth(double v);
    double ScaleHeight() const;
    void setScaleHeight(double v);
    int32_t ScaleMode() const { return scaleMode_; }
    // Twips and pixels follow the surface's size; a user scale stays as it was set.
    void setScaleMode(int32_t mode);

    OleColor ForeColor() const { return foreColor_; }
    void setForeColor(OleColor v);
    OleColor BackColor() const { return backColor_; }
    void setBackColor(OleColor v);

    // User units <-> surface pixels.
    QTransform userToPixel() const;
    QPointF toPixel(QPointF user) const;
    QPointF toUser(QPointF pixel) const;

    // Clears the kept drawing to BackColor.
    void Cls();
    // The kept drawing, in device pixels with the screen's pixel ratio (a painter on it works in
    // widget pixels); paint on it through a painter whose transform is userToPixel() and call
    // update() afterwards.
    QImage& image();
    double twipsPerPixel() const;

signals:
    // Positions in the scale's units; button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.
    void mouseDown(int16_t button, int16_t shift, float x, float y);
    void mouseMove(int16_t button, int16_t shift, float x, float y);
    void mouseUp(int16_t button, int16_t shift, float x, float y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void toUserScale();
    void ensureImage();
    void emitMouse(QMouseEvent* event, int kind);

    double scaleLeft_ = 0;
    double scaleTop_ = 0;
    double scaleWidth_ = 1;
    double scaleHeight_ = 1;
    int32_t scaleMode_ = ScaleTwips;
    OleColor foreColor_ = 0;
    OleColor backColor_ = 0xFFFFFF;
    QImage image_;
};

// A rectangle of four 32-bit values: left, top, right, bottom.
struct ScaleRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Converts rect from the picture's scale to the units of scaleMode (3 pixels, 1 twips), rounding
// ties to even. The scale's origin is taken into account. The picture's scale is left as it was.
void ScaleRectToPixels(const PictureBox& picture, ScaleRect& rect, int32_t scaleMode);

// Draws text in colour with its top-left corner at (x, y) in the picture's scale.
void DrawTextAt(PictureBox& picture, const QString& text, int16_t x, int16_t y, OleColor colour);

} // namespace common
