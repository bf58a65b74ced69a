// The size rules of the display windows: never smaller than at load and never relatively taller
// (a window made taller is widened to the load proportions; a wider one stays), and their row
// fonts stepped with the height.
#pragma once

#include <QList>
#include <QSize>

class QWidget;

namespace analysis {

class LoadSizeRule {
public:
    // The window's size now is its smallest size and its proportions.
    void remember(QWidget* window);
    // Called at every resize: queues the widening of a normal window made relatively taller.
    void correct(QWidget* window);

private:
    QSize load_;
    bool queued_ = false;
};

// The font of each widget to that many points (untouched where it is already so).
void setFontPoints(const QList<QWidget*>& widgets, float points);

} // namespace analysis
