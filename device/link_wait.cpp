#include "device/link_wait.h"

#include "device/device_comm.h"
#include "device/main_window_services.h"
#include "settings/config_model.h"

#include <utility>

namespace device {

namespace {
// What one exchange has seen so far; there is one link and one user-interface thread.
struct Exchange {
    std::chrono::steady_clock::time_point start{};
    std::chrono::steady_clock::time_point lastEnd{};
    std::chrono::steady_clock::time_point lastRepaint{};
    std::string shown; // the try the busy look names
};

// The try that waits now; none between tries and for exchanges without tries.
WaitingFor::Try& currentTry()
{
    static WaitingFor::Try t;
    return t;
}

Exchange& exchange()
{
    static Exchange e;
    return e;
}

// A try is named once its reply is late. A first try that is still in time takes an earlier
// try's name away; between tries and while a retry starts the name stays, so that it does not
// flicker.
const std::string& shownTry(Exchange& e)
{
    const WaitingFor::Try& t = currentTry();
    if (!t.text.empty()) {
        if (t.late)
            e.shown = t.text;
        else if (!t.retry)
            e.shown.clear();
    }
    return e.shown;
}
// A reply is late once no byte came for LateAfter hundredths beyond the time its missing bytes
// take on the wire at the rate set, 10 bits a byte: quiet >= LateAfter + 1000 x missing / baud.
bool replyLate(int32_t quiet, int missing)
{
    const int64_t baud = BaudRate(settings::Model().BaudIndex);
    return quiet * baud >= LinkWait::LateAfter * baud + 1000 * int64_t{missing};
}
} // namespace

LinkWait::LinkWait()
{
    Exchange& e = exchange();
    const Clock::time_point now = Clock::now();
    if (e.lastEnd == Clock::time_point{} || now - e.lastEnd >= SameExchange)
        e = Exchange{now, {}, {}, {}};
}

LinkWait::~LinkWait()
{
    exchange().lastEnd = Clock::now();
    if (busy_)
        MainWindow().linkWaitEnded();
}

void LinkWait::tick(int32_t quiet, int missing)
{
    WaitingFor::Try& t = currentTry();
    if (!t.text.empty() && !t.late)
        t.late = replyLate(quiet, missing);
    tick();
}

void LinkWait::tick()
{
    Exchange& e = exchange();
    const Clock::time_point now = Clock::now();
    if (now - e.start < BusyAfter || now - e.lastRepaint < RepaintEvery)
        return;
    busy_ = true;
    MainWindow().linkWaitBusy(shownTry(e));
    e.lastRepaint = Clock::now();
}

WaitingFor::WaitingFor(int attempt, int tries)
    : previous_(std::exchange(currentTry(),
                              Try{"Waiting for the unit on " + MainWindow().comMenuCaption(settings::Model().ComPort) +
                                      ": try " + std::to_string(attempt) + " of " + std::to_string(tries),
                                  false, attempt > 1}))
{
}

WaitingFor::~WaitingFor()
{
    currentTry() = std::move(previous_);
}

} // namespace device
