#include "main/link_busy_look.h"

#include "main/program_application.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWindow>
#include <algorithm>

namespace master {

namespace {
// The user's input: it would act on a window in the middle of an exchange, so it waits for the
// exchange to end and is then delivered in the order it came.
bool userInput(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::Shortcut:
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
    default:
        return false;
    }
}

// The window a close event asks to close: the window system asks the window's QWindow, the
// program's own close() the widget. Popups and tool tips close freely.
QWidget* closingWindow(QObject* watched)
{
    QWidget* widget = qobject_cast<QWidget*>(watched);
    if (auto* window = qobject_cast<QWindow*>(watched)) {
        const QWidgetList all = QApplication::topLevelWidgets();
        const auto it = std::find_if(all.begin(), all.end(), [window](QWidget* w) { return w->windowHandle() == window; });
        widget = it != all.end() ? *it : nullptr;
    }
    if (!widget || !widget->isWindow())
        return nullptr;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog ? widget : nullptr;
}

// Nothing runs below the caller but the main event loop (in tests, which run no main loop: no
// event loop below it), so a window may go.
bool atRest()
{
    if (auto* app = qobject_cast<ProgramApplication*>(QCoreApplication::instance()))
        return app->atRest();
    return QThread::currentThread()->loopLevel() <= 1;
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
    closeLater_.setInterval(20);
    connect(&closeLater_, &QTimer::timeout, this, &LinkBusyLook::closeKept);
}

LinkBusyLook::~LinkBusyLook()
{
    gone_ = nullptr; // the window it would tell may be going too
    closes_.clear();
    held_.clear();   // and so may the windows the input was meant for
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
    // Held back only here: what the program itself sends between two waits goes through. The
    // window system's input stays in its own queue; input that comes another way is kept here.
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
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
    deliverHeld();
    if (!closes_.empty())
        closeLater_.start();
}

void LinkBusyLook::deliverHeld()
{
    // Another wait has begun: the rest waits for its end.
    if (active_ || held_.empty())
        return;
    const HeldInput input = std::move(held_.front());
    held_.pop_front();
    // The next one from the event loop, as the window system's input comes: a click that opens a
    // dialog leaves the keys typed after it to the dialog's own loop.
    if (!held_.empty())
        QMetaObject::invokeMethod(this, [this] { deliverHeld(); }, Qt::QueuedConnection);
    // As it came, spontaneous or not: a spontaneous click still moves the focus.
    if (input.receiver)
        QCoreApplication::instance()->notify(input.receiver, input.event.get());
}

bool LinkBusyLook::keepClose(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close)
        return false;
    QWidget* window = closingWindow(watched);
    if (!window)
        return false;
    if (std::find(closes_.begin(), closes_.end(), window) == closes_.end())
        closes_.emplace_back(window);
    event->ignore(); // the window stays open until then
    return true;
}

void LinkBusyLook::closeKept()
{
    if (active_)
        return; // another wait: after it
    // A modal dialog asked to close closes in its own loop; any other window waits until no
    // dialog is open and nothing runs below the event loop.
    QWidget* modal = QApplication::activeModalWidget();
    if (const auto it = std::find(closes_.begin(), closes_.end(), modal); modal && it != closes_.end()) {
        closes_.erase(it);
        if (closes_.empty())
            closeLater_.stop();
        modal->close();
        return;
    }
    if (modal || !atRest())
        return;
    closeLater_.stop();
    const std::vector<QPointer<QWidget>> asked = std::exchange(closes_, {});
    for (const QPointer<QWidget>& window : asked)
        if (window && window->isVisible())
            window->close();
}

bool LinkBusyLook::eventFilter(QObject* watched, QEvent* event)
{
    if (keepClose(watched, event))
        return true;
    switch (event->type()) {
    case QEvent::Timer:
        // A poll tick would enter the link again. A held-back timer simply fires on a later turn
        // of the event loop.
    case QEvent::ShortcutOverride:
        // Only asks whether a key is the focus widget's own; the key itself waits.
        return true;
    default:
        break;
    }
    if (!userInput(event))
        return QObject::eventFilter(watched, event);
    held_.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

} // namespace master
