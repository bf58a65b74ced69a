// A turn of the mouse wheel over a control, delivered as the window system delivers it: to the
// control's window, which hands it to the control under the pointer. The event is spontaneous, so
// Qt treats it as the user's: a control that takes the focus by the wheel gets it first, and a
// turn the control ignores goes on to its parent.
#pragma once

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace testsupport {

// Notches away from the user are positive. False when the control's window has no window-system
// window to deliver to (it was never shown).
inline bool TurnWheelOver(QWidget& control, int notches)
{
    QWidget* top = control.window();
    QWindow* handle = top->windowHandle();
    if (!handle)
        return false;
    const QPoint inTop = control.mapTo(top, control.rect().center());
    QWheelEvent e(inTop, control.mapToGlobal(control.rect().center()), QPoint(), QPoint(0, 120 * notches),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    // notify, not sendEvent: sendEvent would mark the event as made by the program.
    QApplication::instance()->notify(handle, &e);
    return true;
}

} // namespace testsupport
