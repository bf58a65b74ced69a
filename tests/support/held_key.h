// A key held on a widget as the platform delivers it, time stamps in ms: the press at 1000, then
// repeats at 1500 and 1530, then the release at 2000. The repeats come as flagged presses, or (as
// on X at times) as a release and a press of equal time stamps without the flag.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QSpontaneKeyEvent>
#include <QWidget>
#include <QWindow>

namespace testsupport {

enum class Held { Flagged, UnflaggedPairs };

inline const char* heldName(Held held)
{
    return held == Held::Flagged ? "flagged repeats" : "unflagged release/press pairs";
}

namespace detail {

// The press, its repeats and the release, each handed to deliver.
template <class Deliver>
void heldKeyEvents(Qt::Key key, Held held, Qt::KeyboardModifiers mods, bool firstPress, Deliver deliver)
{
    // A printable key without modifiers types its character.
    const bool printable = mods == Qt::NoModifier && key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde;
    const QString text = printable ? QString(QChar(static_cast<char16_t>(key))) : QString();
    auto send = [&](QEvent::Type type, ulong at, bool flag) {
        QKeyEvent e(type, key, mods, text, flag);
        e.setTimestamp(at);
        deliver(e);
    };
    if (firstPress)
        send(QEvent::KeyPress, 1000, false);
    for (ulong at : {1500UL, 1530UL}) {
        if (held == Held::Flagged) {
            send(QEvent::KeyPress, at, true);
        } else {
            send(QEvent::KeyRelease, at, false);
            send(QEvent::KeyPress, at, false);
        }
    }
    send(QEvent::KeyRelease, 2000, false);
}

} // namespace detail

// firstPress false: only the repeats and the release arrive, the press went elsewhere.
inline void holdKey(QWidget* target, Qt::Key key, Held held, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    bool firstPress = true)
{
    detail::heldKeyEvents(key, held, mods, firstPress, [target](QKeyEvent& e) { QApplication::sendEvent(target, &e); });
}

// The key held while window is active, each event handed to the window as the window system
// does: it reaches whatever control has the focus at that moment. False when the window has no
// window-system window (it was never shown).
inline bool holdKeyInWindow(QWidget& window, Qt::Key key, Held held, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWindow* handle = window.windowHandle();
    if (!handle)
        return false;
    detail::heldKeyEvents(key, held, mods, true, [handle](QKeyEvent& e) {
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::instance()->notify(handle, &e);
    });
    return true;
}

} // namespace testsupport
