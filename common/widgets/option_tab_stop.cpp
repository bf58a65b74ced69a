#include "common/widgets/option_tab_stop.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QWidget>

namespace common {

namespace {

// The chosen option of the option's group: its button group's, or else that of the options
// beside it in its frame that exclude one another; none when nothing is chosen.
QAbstractButton* chosenOf(const QRadioButton& option)
{
    if (QButtonGroup* group = option.group())
        return group->exclusive() ? group->checkedButton() : nullptr;
    if (!option.autoExclusive() || !option.parentWidget())
        return nullptr;
    for (QRadioButton* other : option.parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (other->autoExclusive() && !other->group() && other->isChecked())
            return other;
    return nullptr;
}

void setTabStop(QWidget& w, bool stop)
{
    const Qt::FocusPolicy policy = w.focusPolicy();
    const auto wanted = Qt::FocusPolicy(stop ? policy | Qt::TabFocus : policy & ~Qt::TabFocus);
    if (wanted != policy)
        w.setFocusPolicy(wanted);
}

void keepOneStopPerGroup(QWidget& window)
{
    for (QRadioButton* option : window.findChildren<QRadioButton*>()) {
        QAbstractButton* chosen = chosenOf(*option);
        const bool reachable = chosen && chosen->isEnabled() && chosen->isVisibleTo(&window);
        setTabStop(*option, !reachable || option == chosen);
    }
}

} // namespace

void OptionTabStops::install(QCoreApplication& app)
{
    if (app.findChild<OptionTabStops*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new OptionTabStops(&app));
}

bool OptionTabStops::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return false;
    // Before the window's Tab order is walked.
    if (QWidget* window = static_cast<QWidget*>(watched)->window())
        keepOneStopPerGroup(*window);
    return false;
}

} // namespace common
