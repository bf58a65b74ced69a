#include "common/widgets/numeric_box.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <utility>
#include <vector>

#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/control_support.h"

namespace common {

NumericBox::NumericBox(QWidget* parent) : QLineEdit(parent) {}

NumericBox::~NumericBox() = default;

std::optional<double> NumericBox::number() const
{
    // A boost is often typed with its sign ("+6"); the number after the plus must stand on its own.
    QString t = text().trimmed();
    if (t.size() > 1 && t[0] == u'+' && t[1] != u'-' && t[1] != u'+') {
        t.remove(0, 1);
    }
    return parseDouble(t.toStdString());
}

std::optional<int16_t> NumericBox::integer() const
{
    const auto v = number();
    if (!v) {
        return std::nullopt;
    }
    const double r = roundEven(*v);
    if (r < INT16_MIN || r > INT16_MAX) {
        return std::nullopt;
    }
    return static_cast<int16_t>(r);
}

namespace {

// The focus goes to another window or a popup, or comes back from one.
bool awayAndBack(const QFocusEvent& event)
{
    return event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason;
}

} // namespace

void NumericBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Back from another window or a popup, an edit the user has pending here goes on where he
    // left it, caret and all.
    if (awayAndBack(*event) && isModified()) {
        return;
    }
    selectAll();
    // The box has the focus but not yet the user's caret: his first press selects all again,
    // whether it brought the focus or came after (a window opens with its first box focused).
    selectOnPress_ = true;
    // Text set just after the focus came drops the selection: the next turn of the event loop
    // selects all again. Not over keys typed in the meantime, though: keys typed ahead of a busy
    // event loop land in the selection, and selecting what they typed would let the next key
    // replace it.
    selectLater_ = true;
    QTimer::singleShot(0, this, [self = QPointer<NumericBox>(this)] {
        if (self && std::exchange(self->selectLater_, false) && self->hasFocus()) {
            self->selectAll();
        }
    });
}

void NumericBox::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    selectLater_ = false;
    holdFrom_.reset();
    if (std::exchange(selectOnPress_, false) && event->button() == Qt::LeftButton) {
        selectAll();
        holdFrom_ = event->position().toPoint();
    }
}

void NumericBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt selects a word: the digits between the sign and the point.
    QLineEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        selectAll();
        holdFrom_ = event->position().toPoint();
    }
}

// A hand that shakes while it presses is no drag: the whole text stays selected until the pointer
// travels the desktop's drag distance; a drag then selects from where the press was.
void NumericBox::mouseMoveEvent(QMouseEvent* event)
{
    if (holdFrom_) {
        if ((event->position().toPoint() - *holdFrom_).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        setCursorPosition(cursorPositionAt(*std::exchange(holdFrom_, std::nullopt)));
    }
    QLineEdit::mouseMoveEvent(event);
}

void NumericBox::mouseReleaseEvent(QMouseEvent* event)
{
    holdFrom_.reset();
    QLineEdit::mouseReleaseEvent(event);
}

void NumericBox::focusOutEvent(QFocusEvent* event)
{
    selectOnPress_ = selectLater_ = false;
    holdFrom_.reset();
    QLineEdit::focusOutEvent(event);
    // Leaving for another window (or a menu) is not leaving the box: the focus comes back here.
    if (awayAndBack(*event)) {
        return;
    }
    commitEdit();
}

void NumericBox::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (keyRepeat_.repeats(*event)) {
        return;
    }
    const int16_t code = keyCode(*event);
    const QPointer<NumericBox> self(this);
    emit keyUp(code, shiftCode(event->modifiers()));
    if (self && code == 13) {
        commitEdit();
        // The next value typed replaces the one just committed, as it does after the focus came:
        // the caret left at the end would append it ("800", Enter, "900" read "800900").
        if (self)
            selectAll();
    }
}

void NumericBox::keyPressEvent(QKeyEvent* event)
{
    selectOnPress_ = selectLater_ = false;
    keyRepeat_.repeats(*event);
    QLineEdit::keyPressEvent(event);
}

// Text the box shows but the user did not type may not convert back to the stored value (a
// rounded width): committing it again would move the value.
void NumericBox::commitEdit()
{
    if (!isModified()) {
        return;
    }
    setModified(false);
    const QPointer<NumericBox> self(this);
    emit commit();
    // The commit may have closed the window, and with it the box.
    if (!self || !storedText_)
        return;
    const QString stored = storedText_();
    if (text() != stored)
        setText(stored);
}

void NumericBox::refreshText(const QString& text)
{
    if (!isModified())
        setText(text);
}

void CommitFocusedEdit(QWidget& window)
{
    if (auto* box = qobject_cast<NumericBox*>(window.focusWidget()))
        box->commitEdit();
}

// Each window keeps its focused control while another window is active.
void CommitPendingEdits()
{
    std::vector<QPointer<NumericBox>> boxes;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<NumericBox*>(window->focusWidget()))
            boxes.emplace_back(box);
    // A commit may open or close windows; the boxes were taken before any of it.
    for (const QPointer<NumericBox>& box : boxes)
        if (box)
            box->commitEdit();
}

} // namespace common
