// A key held on a widget as the platform delivers it, time stamps in ms: the press at 1000, then
// repeats at 1500 and 1530, then the release at 2000. The repeats come as flagged presses, or (as
// on X at times) as a release and a press of equal time stamps without the flag.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace testsupport {

enum class Held { Flagged, UnflaggedPairs };

inline const char* heldName(Held held)
{
    return held == Held::Flagged ? "flagged repeats" : "unflagged release/press pairs";
}

// firstPress false: only the repeats and the release arrive, the press went elsewhere.
inline void holdKey(QWidget* target, Qt::Key key, Held held, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    bool firstPress = true)
{
    // A printable key without modifiers types its character.
    const bool printable = mods == Qt::NoModifier && key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde;
    const QString text = printable ? QString(QChar(static_cast<char16_t>(key))) : QString();
    auto send = [&](QEvent::Type type, ulong at, bool flag) {
        QKeyEvent e(type, key, mods, text, flag);
        e.setTimestamp(at);
        QApplication::sendEvent(target, &e);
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

} // namespace testsupport
