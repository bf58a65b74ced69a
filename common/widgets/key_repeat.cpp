#include "common/widgets/key_repeat.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

namespace common {

bool KeyRepeat::repeats(const QKeyEvent& event)
{
    const int key = event.key();
    if (event.type() == QEvent::KeyPress) {
        // Events made by code carry no time stamp: two of them are never one held key.
        const bool repeat = event.isAutoRepeat() ||
                            (event.timestamp() != 0 && key == releasedKey_ && event.timestamp() == releasedAt_);
        if (!repeat && key == spentKey_)
            spentKey_ = 0;
        return repeat;
    }
    if (event.type() != QEvent::KeyRelease)
        return false;
    releasedKey_ = key;
    releasedAt_ = event.timestamp();
    const bool repeat = event.isAutoRepeat() || key == spentKey_;
    if (!repeat)
        spentKey_ = key;
    return repeat;
}

namespace {

// The keys that click a button. Tab, Backtab and the arrows move the focus (an arrow also picks
// the next option of a group): held, they go on as on any desktop.
bool clicks(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

void ButtonKeysActOnce::install(QCoreApplication& app)
{
    if (app.findChild<ButtonKeysActOnce*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new ButtonKeysActOnce(&app));
}

bool ButtonKeysActOnce::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool repeat = keyRepeat_.repeats(*key);
    if (event->type() != QEvent::KeyPress || !repeat || !clicks(key->key()))
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    return button && !button->autoRepeat();
}

} // namespace common
