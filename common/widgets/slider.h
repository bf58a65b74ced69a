// The slider of the configuration windows: a double position between PositionMin and
// PositionMax, moved by the mouse, the arrow, page, Home and End keys, the wheel (only with the
// focus) and code. A press on the pointer as drawn on screen moves nothing; a drag moves the
// position by the pixels dragged, and a press beside the pointer brings its middle there. The
// wheel, turned or swiped either way, moves one arrow step per notch, parts of a notch adding up.
// Keys and wheel move the pointer the way they name on screen, also on a reversed scale: Home
// goes to the end that Left and Down lead to, End to the other.
// positionChanged is raised for every change, also one made by code; userChanged follows it only
// for changes made by the user. Setting the position it already has raises nothing.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "common/level_bar_model.h"

namespace common {

class Slider : public QWidget {
    Q_OBJECT

public:
    explicit Slider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    ~Slider() override;

    double Position() const { return position_; }
    // Out-of-range values are pulled into the range (low end first); NaN is ignored.
    void setPosition(double v);
    double PositionMin() const { return min_; }
    // A range change clamps the position silently and then raises one positionChanged if it moved.
    void setPositionMin(double v);
    double PositionMax() const { return max_; }
    void setPositionMax(double v);

    double KeyArrowStepSize() const { return arrowStep_; }
    void setKeyArrowStepSize(double v) { arrowStep_ = v; }
    double KeyPageStepSize() const { return pageStep_; }
    void setKeyPageStepSize(double v) { pageStep_ = v; }
    // Where n arrow steps (negative: towards PositionMin) lead from a position, for a value
    // stored in units of its own; by default n times KeyArrowStepSize. The arrow keys and the
    // wheel's notches step through it.
    using ArrowSteps = std::function<double(double position, int n)>;
    void setArrowSteps(ArrowSteps steps) { arrowSteps_ = std::move(steps); }
    // The same for the page keys; by default n times KeyPageStepSize.
    void setPageSteps(ArrowSteps steps) { pageSteps_ = std::move(steps); }
    // Largest value at the left (or bottom) end.
    bool ReverseScale() const { return reverse_; }
    void setReverseScale(bool v);
    OleColor PointerColor() const { return pointerColor_; }
    void setPointerColor(OleColor v);

    Qt::Orientation orientation() const { return orientation_; }
    // True from a press of the left button until its release.
    bool isSliderDown() const { return dragging_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void positionChanged(double position);
    void userChanged(double position);
    // The left button went down on the slider; raised before the press moves anything.
    void pressed();
    // Raised before the slider acts on the key (key code and shift state as control events give them).
    void keyDown(int16_t keyCode, int16_t shift);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    double clamped(double v) const;
    void move(double v, bool byUser);
    double towardsFarEnd(double step) const;
    // The position n arrow (or page) steps towards the end the Up key leads to.
    double arrowTarget(int n) const;
    double pageTarget(int n) const;
    void clampAfterRangeChange();
    int longLength() const;
    int pointerStart() const; // pixel offset of the pointer along the long axis
    int drawnPointerStart() const; // the same for the pointer the user sees
    int along(const QPoint& pixel) const; // pixel offset along the long axis
    double positionAt(const QPoint& pixel) const;
    QRect pointerRect() const;

    Qt::Orientation orientation_;
    double position_ = 0;
    double min_ = 0;
    double max_ = 10;
    double arrowStep_ = 1;
    double pageStep_ = 1;
    ArrowSteps arrowSteps_;
    ArrowSteps pageSteps_;
    bool reverse_ = false;
    OleColor pointerColor_ = 0x800000;
    bool dragging_ = false;
    int pressAlong_ = 0;        // where the drag began, pixels along the long axis
    double pressPosition_ = 0;  // the position when it began
    int wheelAngle_ = 0;        // wheel angle not yet turned into a step, eighths of a degree
    // The pointer as last painted: its first pixel along the long axis and the slider's length
    // then; a length of -1 when what is on screen is not that (nothing painted since a plain
    // show, or a position set while the window was minimized).
    int paintedStart_ = 0;
    int paintedLength_ = -1;
    bool onScreen_ = false; // shown, and not hidden since (also by a minimize)
};

} // namespace common
