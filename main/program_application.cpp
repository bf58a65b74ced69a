/*
 * Installs three input behaviours for every window at construction. notify counts nested event
 * deliveries, and run sets a flag around exec. Together they let atRest tell when the main loop is
 * delivering exactly one event.
 */
#include "main/program_application.h"

#include "common/widgets/key_repeat.h"
#include "common/widgets/option_tab_stop.h"
#include "common/widgets/wheel_focus.h"

namespace master {

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    common::WheelNeedsFocus::install(*this);
    common::ButtonKeysActOnce::install(*this);
    common::OptionTabStops::install(*this);
}

int ProgramApplication::run()
{
    running_ = true;
    const int code = exec();
    running_ = false;
    return code;
}

bool ProgramApplication::notify(QObject* receiver, QEvent* event)
{
    // The guard decrements in its destructor, so depth_ is restored even when delivery throws.
    struct Delivery {
        int& depth;
        explicit Delivery(int& d) : depth(d) { ++depth; }
        ~Delivery() { --depth; }
    } delivery(depth_);
    return QApplication::notify(receiver, event);
}

} // namespace master
