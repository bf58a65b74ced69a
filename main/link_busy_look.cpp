#include "main/link_busy_look.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace master {

namespace {
// Events that must not run while the link waits: the user's input (it would act on a window in
// the middle of an exchange) and timers (a poll tick would enter the link again). A held-back
// timer simply fires on a later turn of the event loop.
bool heldBack(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::Timer:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    case QEvent::Close:
        return e->spontaneous(); // the window manager's close button
    default:
        return false;
    }
}

void closePopups()
{
    // A menu or drop-down list left open would sit frozen over the window.
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popup->close();
    }
}
} // namespace

LinkBusyLook::LinkBusyLook(std::function<void()> gone) : gone_(std::move(gone))
{
    restore_.setSingleShot(true);
    restore_.setInterval(0);
    connect(&restore_, &QTimer::timeout, this, &LinkBusyLook::restore);
}

LinkBusyLook::~LinkBusyLook()
{
    gone_ = nullptr; // the window it would tell may be going too
    restore();
}

void LinkBusyLook::busy()
{
    restore_.stop();
    if (!active_) {
        active_ = true;
        closePopups();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Held back only here: what the program itself sends between two waits goes through.
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    qApp->removeEventFilter(this);
}

void LinkBusyLook::ended()
{
    if (active_)
        restore_.start();
}

void LinkBusyLook::restore()
{
    if (!active_)
        return;
    active_ = false;
    QApplication::restoreOverrideCursor();
    if (gone_)
        gone_();
}

bool LinkBusyLook::eventFilter(QObject* watched, QEvent* event)
{
    return heldBack(event) || QObject::eventFilter(watched, event);
}

} // namespace master
