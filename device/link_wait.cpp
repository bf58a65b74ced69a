#include "device/link_wait.h"

#include "device/main_window_services.h"

#include <utility>

namespace device {

namespace {
// What one exchange has seen so far; there is one link and one user-interface thread.
struct Exchange {
    std::chrono::steady_clock::time_point start{};
    std::chrono::steady_clock::time_point lastEnd{};
    std::chrono::steady_clock::time_point lastRepaint{};
};

// Named by the exchange's current try; empty between tries and for exchanges without tries.
std::string& waitingFor()
{
    static std::string what;
    return what;
}

Exchange& exchange()
{
    static Exchange e;
    return e;
}
} // namespace

LinkWait::LinkWait()
{
    Exchange& e = exchange();
    const Clock::time_point now = Clock::now();
    if (e.lastEnd == Clock::time_point{} || now - e.lastEnd >= SameExchange)
        e = Exchange{now, {}, {}};
}

LinkWait::~LinkWait()
{
    exchange().lastEnd = Clock::now();
    if (busy_)
        MainWindow().linkWaitEnded();
}

void LinkWait::tick()
{
    Exchange& e = exchange();
    const Clock::time_point now = Clock::now();
    if (now - e.start < BusyAfter || now - e.lastRepaint < RepaintEvery)
        return;
    busy_ = true;
    MainWindow().linkWaitBusy(waitingFor());
    e.lastRepaint = Clock::now();
}

WaitingFor::WaitingFor(std::string what) : previous_(std::exchange(waitingFor(), std::move(what))) {}

WaitingFor::~WaitingFor()
{
    waitingFor() = std::move(previous_);
}

} // namespace device
