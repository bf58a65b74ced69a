// Common ground of the level meter and the progress bar: a surface that renders its model's
// drawing into an off-screen image and shows that image. Property changes only mark the image
// stale and schedule a paint, so several changes in one tick cost one redraw. A disabled surface
// goes on showing its value, in grey.
#pragma once

#include <QImage>
#include <QWidget>

#include "common/level_bar_model.h"

namespace common {

class BarWidget : public QWidget {
    Q_OBJECT

public:
    explicit BarWidget(QWidget* parent = nullptr);
    ~BarWidget() override;

    // Redraws the whole bar (at the next paint).
    void Refresh();
    // The image the surface shows, drawn now if it is stale.
    QImage renderedImage();

protected:
    virtual BarDrawing drawing() const = 0;
    virtual int32_t barOrientation() const = 0;
    virtual OleColor barBackColor() const = 0;
    virtual int32_t barBorderStyle() const = 0;
    virtual OleColor barBorderColor() const = 0;

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool needsRender() const;
    void render();

    QImage buffer_;
    bool stale_ = true;
};

// Paints a bar's drawing over a w x h surface: background, gradient, markers, border; greyed, the
// gradient and the markers in shades of light grey.
void paintBar(QPainter& p, QSize size, const BarDrawing& d, int32_t orientation, OleColor back, int32_t borderStyle,
              OleColor borderColor, bool greyed);

} // namespace common
