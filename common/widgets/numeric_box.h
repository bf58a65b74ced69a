// The text box of a parameter pair: selects all its text when it gets the focus, again at the
// user's first press into it (a later press places the caret) and at a double click, so that
// typing replaces the value; back from another window or a popup, an edit pending in it stays as
// the user left it. Enter selects all too, after its commit, so that the next value typed replaces
// the committed one. It asks for a commit when Enter is released and when it loses the focus, but
// only when the user edited the text since the last commit or since code last set it: leaving a
// box unedited, or pressing Enter in it again, stores and sends nothing. Its text converts to a
// number the same way in every locale; a leading plus is allowed; "nan", "inf", hexadecimal and
// empty text are not numbers. A box that is given the text of what it stores is rewritten with it
// after every commit where its text differs, also when the commit stored nothing new: a typed
// "2.6" that leaves 3 stored shows "3", as the unit and the report have it.
#pragma once

#include <QLineEdit>
#include <QPoint>
#include <cstdint>

#include "common/widgets/key_repeat.h"
#include <functional>
#include <optional>
#include <utility>

namespace common {

class NumericBox : public QLineEdit {
    Q_OBJECT

public:
    explicit NumericBox(QWidget* parent = nullptr);
    ~NumericBox() override;

    // The text as a number, or none.
    std::optional<double> number() const;
    // The text rounded to an integer (ties to even); none when it is no number or outside -32768..32767.
    std::optional<int16_t> integer() const;
    // Commits the user's edit, if there is one, as Enter does.
    void commitEdit();
    // The text of the stored value, shown after every commit.
    void setStoredText(std::function<QString()> storedText) { storedText_ = std::move(storedText); }
    // Shows a value the program refreshes by itself, except over an edit the user has pending
    // here: what he typed stays, to count when he commits it or leaves the box.
    void refreshText(const QString& text);

signals:
    // Enter released, or the focus went to another control of the window, after an edit.
    void commit();
    void keyUp(int16_t keyCode, int16_t shift);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<QString()> storedText_;
    bool selectOnPress_ = false; // the focus selected all, and nothing was typed or pressed here since
    bool selectLater_ = false; // likewise, and the next turn of the event loop has not come yet
    std::optional<QPoint> holdFrom_; // a press that selected all, while the button is down
    KeyRepeat keyRepeat_; // a held Enter commits once
};

// Commits the pending edit of the window's focused box, as a press on a control that takes no
// focus must before it acts.
void CommitFocusedEdit(QWidget& window);

// Commits the pending edit of the focused box of every window, so that a command (a menu entry,
// a window's close) acts on what the boxes show. A box the user did not edit sends nothing.
void CommitPendingEdits();

} // namespace common
