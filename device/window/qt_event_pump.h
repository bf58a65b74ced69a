// Lets the Qt event loop run inside the firmware waits, so that windows repaint, timers tick and
// serial input arrives while the update talks to the unit.
#pragma once

#include "device/event_pump.h"

namespace device {

// Installs the Qt pump for its lifetime and puts the previous one back afterwards.
class QtEventPump {
public:
    QtEventPump();
    ~QtEventPump();
    QtEventPump(const QtEventPump&) = delete;
    QtEventPump& operator=(const QtEventPump&) = delete;

private:
    EventPump previous_;
};

} // namespace device
