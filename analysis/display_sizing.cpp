/*
 * LoadSizeRule keeps the size it records as the window's minimum. At each resize it queues a
 * widening when the window has become taller relative to that size. setFontPoints changes only the
 * fonts that differ.
 */
#include "analysis/display_sizing.h"

#include <QTimer>
#include <QWidget>

namespace analysis {

void LoadSizeRule::remember(QWidget* window)
{
    load_ = window->size();
    window->setMinimumSize(load_);
}

void LoadSizeRule::correct(QWidget* window)
{
    // queued_ stops a second widening from being queued before the first has run.
    if (queued_ || !load_.isValid() || window->isMaximized() || window->isMinimized() || window->isFullScreen())
        return;
    // Cross-multiplying compares the two proportions without dividing, in 64 bits so the products
    // cannot overflow. Example: load 800x600, now 800x700: 560000 > 480000, so the width becomes
    // 800 * 700 / 600 = 933.
    if (static_cast<qint64>(window->height()) * load_.width() <= static_cast<qint64>(window->width()) * load_.height())
        return;
    // Resizing inside the resize event would be undone by the one being handled.
    queued_ = true;
    QTimer::singleShot(0, window, [this, window] {
        // The flag is cleared before resize, which raises the next resize event and calls correct
        // again.
        queued_ = false;
        if (!window->isMaximized() && !window->isMinimized())
            window->resize(static_cast<int>(static_cast<qint64>(load_.width()) * window->height() / load_.height()),
                           window->height());
    });
}

void setFontPoints(const QList<QWidget*>& widgets, float points)
{
    for (QWidget* w : widgets) {
        // Setting an equal font is skipped.
        if (w->font().pointSizeF() == points)
            continue;
        QFont f = w->font();
        f.setPointSizeF(points);
        w->setFont(f);
    }
}

} // namespace analysis
