// An option group is one Tab stop, at its chosen option, as on any desktop: Tab into a frame of
// options lands on the one chosen, and the arrow keys choose from there. Qt offers every option
// of a group to Tab until the chosen one has had the focus, so Tab entered a group it had not
// visited at its first-made option, where the arrow keys only move the focus and choose nothing.
// Before each Tab the options not chosen leave the Tab order; a group with no choice, or whose
// choice cannot take the focus, keeps them all. Installed once on the application, it serves
// every window.
#pragma once

#include <QObject>

class QCoreApplication;

namespace common {

class OptionTabStops : public QObject {
    Q_OBJECT

public:
    // Installs one filter on the application; a second call does nothing.
    static void install(QCoreApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace common
