/*
 * Two auto-repeating arrow buttons stacked with no margins. Each press commits the window's
 * focused edit, and each click steps the value by Increment. Min and Max may come in either order:
 * inRange and the clamp use the smaller and the larger, and stepBy turns the direction round when
 * Max is below Min.
 */
#include "common/widgets/up_down.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/widgets/numeric_box.h"

namespace common {

UpDown::UpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    for (QToolButton* b : {up_, down_}) {
        // With auto-repeat, a held button repeats pressed and clicked. Each repeat commits and
        // then steps again.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setObjectName("up");
    down_->setObjectName("down");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    // The arrows take no focus, so nothing else commits what was typed before the step.
    for (QToolButton* b : {up_, down_}) {
        connect(b, &QToolButton::pressed, this, [this] { CommitFocusedEdit(*window()); });
    }
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

UpDown::~UpDown() = default;

bool UpDown::inRange(int64_t v) const
{
    // Taking int64_t lets stepBy check a sum before narrowing. For example, 2147483647 + 1 is
    // refused rather than wrapping to a negative value.
    return v >= std::min(min_, max_) && v <= std::max(min_, max_);
}

bool UpDown::setValue(int32_t v)
{
    if (!inRange(v)) {
        return false;
    }
    if (v != value_) {
        value_ = v;
        emit changed(value_);
    }
    return true;
}

void UpDown::setRange(int32_t min, int32_t max)
{
    min_ = min;
    max_ = max;
    // Out of range here always means the clamp changes the value, so changed is raised only on a
    // real change.
    if (!inRange(value_)) {
        const int32_t lo = std::min(min_, max_);
        const int32_t hi = std::max(min_, max_);
        value_ = std::clamp(value_, lo, hi);
        emit changed(value_);
    }
}

// The up arrow moves towards Max; at the end of the range an arrow does nothing.
void UpDown::stepBy(int32_t direction)
{
    const int32_t towardsMax = max_ >= min_ ? 1 : -1;
    // With Min 10, Max 0, value 5 and Increment 1, the up arrow gives towardsMax -1, so next = 5 +
    // 1 × -1 × 1 = 4, moving towards Max.
    const int64_t next = int64_t{value_} + int64_t{direction} * towardsMax * increment_;
    // A step that would overshoot is dropped, not clamped. With range 0..10, value 9 and Increment
    // 3, up gives 12, so the value stays 9.
    if (inRange(next)) {
        setValue(static_cast<int32_t>(next));
    }
}

QSize UpDown::sizeHint() const
{
    return {16, 20};
}

} // namespace common
