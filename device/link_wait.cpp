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
    std::string shown;   // the try the busy look names
    std::string painted; // what the last repaint named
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

// Waits alive now: one that starts inside another belongs to its exchange.
int& liveWaits()
{
    static int n = 0;
    return n;
}

// A try that has earned its name shows it; a first try still in time takes an earlier try's name
// away. Between tries the name stays, so that it does not flicker.
const std::string& shownTry(Exchange& e)
{
    const WaitingFor::Try& t = currentTry();
    if (!t.text.empty())
        e.shown = t.named ? t.text : std::string{};
    return e.shown;
}
// A reply is late once no byte came for its answer time beyond the time its missing bytes take
// on the wire at the rate set, 10 bits a byte: quiet >= answerTime + 1000 x missing / baud.
bool replyLate(int32_t quiet, int missing, int32_t answerTime)
{
    const int64_t baud = BaudRate(settings::Model().BaudIndex);
    return quiet * baud >= answerTime * baud + 1000 * int64_t{missing};
}
} // namespace

LinkWait::LinkWait()
{
    Exchange& e = exchange();
    const Clock::time_point now = Clock::now();
    if (liveWaits() == 0 && (e.lastEnd == Clock::time_point{} || now - e.lastEnd >= SameExchange))
        e = Exchange{now, {}, {}, {}, {}};
    ++liveWaits();
}

LinkWait::~LinkWait()
{
    --liveWaits();
    exchange().lastEnd = Clock::now();
    if (busy_)
        MainWindow().linkWaitEnded();
}

void LinkWait::tick(int32_t quiet, int missing)
{
    WaitingFor::Try& t = currentTry();
    if (!t.text.empty() && !t.named)
        t.named = replyLate(quiet, missing, t.answerTime);
    tick();
}

void LinkWait::tick()
{
    Exchange& e = exchange();
    const Clock::time_point now = Clock::now();
    if (now - e.start < BusyAfter)
        return;
    // A new name shows at once; otherwise the windows are repainted every few tens of ms.
    const std::string& name = shownTry(e);
    if (now - e.lastRepaint < RepaintEvery && name == e.painted)
        return;
    busy_ = true;
    e.painted = name;
    MainWindow().linkWaitBusy(name);
    e.lastRepaint = Clock::now();
}

WaitingFor::WaitingFor(int attempt, int tries, int32_t answerTime)
    : previous_(std::exchange(currentTry(),
                              Try{"Waiting for the unit on " + MainWindow().comMenuCaption(settings::Model().ComPort) +
                                      ": try " + std::to_string(attempt) + " of " + std::to_string(tries),
                                  answerTime, attempt > 1}))
{
}

WaitingFor::~WaitingFor()
{
    currentTry() = std::move(previous_);
}

void WaitingFor::failed()
{
    currentTry().named = true;
    // Shown now, before whatever pause or settle follows, where the exchange already looks busy.
    LinkWait look;
    look.tick();
}

} // namespace device
