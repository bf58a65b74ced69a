// The wheel needs the focus: a list, spin box or slider changes on a wheel turn only while it has
// the keyboard focus. Otherwise the turn goes on to what holds the control (a scrolled view
// scrolls), or to nothing; a turn never gives such a control the focus. A click, the arrow keys
// and typed letters still choose. Installed once on the application, it serves every window.
#pragma once

#include <QObject>

class QCoreApplication;

namespace common {

class WheelNeedsFocus : public QObject {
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
