// The up-down control of the limiter/compressor/expander windows: a 32-bit value inside a range,
// stepped by its two arrows. A value outside the range is refused: the value stays and nothing is
// raised. changed is raised whenever the value changes, also when code sets it, and only then.
// A press on an arrow first commits the pending edit of the window's focused box (the row's box,
// as a rule), as a focus change would, and the step then goes from what that commit left.
#pragma once

#include <QWidget>
#include <cstdint>

class QToolButton;

namespace common {

class UpDown : public QWidget {
    Q_OBJECT

public:
    explicit UpDown(QWidget* parent = nullptr);
    ~UpDown() override;

    int32_t Value() const { return value_; }
    // False (and no change) for a value outside Min..Max.
    bool setValue(int32_t v);
    int32_t Min() const { return min_; }
    int32_t Max() const { return max_; }
    // A range that no longer holds the value pulls the value in (raising changed).
    void setRange(int32_t min, int32_t max);
    int32_t Increment() const { return increment_; }
    void setIncrement(int32_t v) { increment_ = v; }

    bool inRange(int64_t v) const;

    QSize sizeHint() const override;

signals:
    void changed(int32_t value);

private:
    void stepBy(int32_t direction);

    int32_t value_ = 0;
    int32_t min_ = 0;
    int32_t max_ = 10;
    int32_t increment_ = 1;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace common
