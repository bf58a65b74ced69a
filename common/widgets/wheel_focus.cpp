#include "common/widgets/wheel_focus.h"

#include "common/widgets/slider.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace common {

namespace {

// Controls whose value a wheel turn changes. A scroll bar only scrolls.
bool choosesByWheel(const QWidget* w)
{
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const Slider*>(w))
        return true;
    return qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w);
}

} // namespace

void WheelNeedsFocus::install(QCoreApplication& app)
{
    if (app.findChild<WheelNeedsFocus*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new WheelNeedsFocus(&app));
}

bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel && event->type() != QEvent::Polish)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !choosesByWheel(w))
        return false;
    if (event->type() == QEvent::Polish) {
        // Qt gives a wheel-focus control the focus before the turn reaches it, which would let
        // a stray turn choose: such a control takes the focus by click and Tab only.
        if (w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (w->hasFocus())
        return false;
    // Ignored, the turn goes on to the parent, as a control without a wheel handler lets it.
    event->ignore();
    return true;
}

} // namespace common
