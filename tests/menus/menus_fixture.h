// The main window on fresh program state (see main_fixture.h), offline or connected to the
// simulated unit, with helpers to act on a modal dialog and to keep a screenshot.
#pragma once

#include "main/main_fixture.h"
#include "support/screenshots.h"
#include "support/test_support.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace menustest {

class Menus : public maintest::MainFixture {
protected:
    settings::ConfigModel& m = settings::Model();

    master::MasterControl& startOffline()
    {
        mapCom1("/nonexistent/brimvalex-tty");
        master::MasterControl& w = start();
        shown.clear();
        return w;
    }

    master::MasterControl& startConnected()
    {
        attachUnit();
        master::MasterControl& w = start();
        shown.clear();
        tickUntil([] { return device::Link().PendingTicks == 0; }, "no poll outstanding");
        unit->clearTrace();
        return w;
    }

    bool sent(const std::vector<std::string>& frames, const std::string& frame) const
    {
        return std::find(frames.begin(), frames.end(), frame) != frames.end();
    }
};

// Runs act on the modal dialog of type T as soon as it is shown (from inside its exec).
template <class T> void onModal(std::function<void(T&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            QPointer<T> alive(dialog);
            act(*dialog);
            // A dialog the test failed to close would hang the test.
            if (alive && alive->isVisible()) {
                ADD_FAILURE() << alive->objectName().toStdString() << " is still open";
                alive->reject();
            }
        }
    });
    timer->start();
}

// Saves a picture of the window as screenshots/main_<name>.png in the build's bin folder and
// fails where a text of it is cut or lies over another.
inline void saveScreenshot(QWidget* window, const QString& name)
{
    testsupport::saveReadableScreenshot(*window, "main_" + name);
}

} // namespace menustest
