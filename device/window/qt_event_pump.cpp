#include "device/window/qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace device {

namespace {
void pumpQtEvents(int maxWaitMs)
{
    if (maxWaitMs <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    // Sleeps in the event loop until something happens (serial input is an event too), at most
    // until the guard fires.
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(maxWaitMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
} // namespace

QtEventPump::QtEventPump() : previous_(setEventPump(pumpQtEvents)) {}

QtEventPump::~QtEventPump()
{
    setEventPump(std::move(previous_));
}

} // namespace device
