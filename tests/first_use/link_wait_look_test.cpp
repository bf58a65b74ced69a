// A connect attempt to a unit that never answers, as the user sees it: the main window keeps
// painting, shows the busy cursor, has no menu left open and lets no click or key act until the
// attempt is over, when they arrive in order; the "not present" message comes at the time the
// five tries take.
#include "first_use/watched_port.h"
#include "main/main_fixture.h"

#include "common/widgets/graphic_button.h"
#include "support/event_wait.h"

#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using firstuse::WatchedPort;

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    std::vector<Clock::time_point> paints;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            paints.push_back(Clock::now());
        return false;
    }
};

// The input events a widget gets, and whether the link looked busy then.
class InputRecorder : public QObject {
public:
    std::vector<std::pair<QEvent::Type, bool>> events;
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            events.emplace_back(e->type(), QApplication::overrideCursor() != nullptr);
            break;
        default: break;
        }
        return false;
    }
};

class LinkWaitLook : public maintest::MainFixture {
protected:
    WatchedPort port; // outlives the fixture's tear-down, which still talks through it
};

TEST_F(LinkWaitLook, SilentUnitKeepsTheWindowDrawnBusyAndHoldsInput)
{
    mapCom1("/nonexistent/brimvalex-tty");
    master::MasterControl& w = start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    unitsim::SimulatedUnit& unit = attachUnit();
    unitsim::Fault silence;
    silence.kind = unitsim::FaultKind::Silence;
    silence.times = -1;
    unit.injectFault(silence);
    settings::Model().BaudIndex = 4;

    device::setPort(&port);
    uint32_t startClock = 0;
    std::vector<std::pair<std::string, uint32_t>> messages;
    auto previousSink = common::setMessageSink([&](const std::string&, int, const std::string& title) {
        messages.emplace_back(title, port.Clock() - startClock);
        return static_cast<int>(common::vbOK);
    });

    // A part of the window uncovered again and again: a small one, so that the count measures how
    // often the window gets to paint rather than how fast a loaded machine paints all of it.
    QWidget* uncovered = w.Label1;
    PaintCounter counter;
    uncovered->installEventFilter(&counter);
    int rests = 0, busyRests = 0, waitCursorRests = 0, popupRests = 0;
    Clock::time_point busySince{};
    bool poked = false;
    const int32_t limiterBefore = w.btnLimiter->Value();
    InputRecorder limiterInput;
    w.btnLimiter->installEventFilter(&limiterInput);
    port.onRest = [&] {
        ++rests;
        uncovered->update();
        if (QApplication::overrideCursor() == nullptr)
            return; // not busy yet
        ++busyRests;
        if (busySince == Clock::time_point{})
            busySince = Clock::now();
        if (QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            ++waitCursorRests;
        if (QApplication::activePopupWidget())
            ++popupRests;
        if (!poked) {
            poked = true;
            // A click and a key, queued as the window system would deliver them.
            const QPointF at(5, 5);
            const QPointF global = w.btnLimiter->mapToGlobal(at);
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(w.btnLimiter, new QMouseEvent(type, at, global, Qt::LeftButton,
                                                                          Qt::LeftButton, Qt::NoModifier));
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(w.btnLimiter, new QKeyEvent(type, Qt::Key_Space, Qt::NoModifier, " "));
        }
    };

    // The Settings menu is open when Connect is chosen.
    w.mnuSettings->popup(w.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.mnuSettings));
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    const Clock::time_point begin = Clock::now();
    startClock = port.Clock();
    w.mnuConnect->trigger();
    const Clock::time_point end = Clock::now();
    common::setMessageSink(previousSink);

    ASSERT_GT(busyRests, 0) << "the wait never looked busy (" << rests << " rests)";
    EXPECT_EQ(waitCursorRests, busyRests);
    EXPECT_EQ(popupRests, 0);
    EXPECT_TRUE(poked);
    EXPECT_EQ(w.btnLimiter->Value(), limiterBefore) << "a click or key reached a control";
    // Five repaints a second or more, from the moment the wait looks busy to its end.
    const double seconds = std::chrono::duration<double>(end - busySince).count();
    const auto during = std::count_if(counter.paints.begin(), counter.paints.end(),
                                      [&](Clock::time_point t) { return t >= busySince && t <= end; });
    EXPECT_GE(static_cast<double>(during), 5.0 * seconds) << during << " paints in " << seconds << " s";
    EXPECT_LT(busySince - begin, 1s);
    // The "not present" message after five silent tries of 2 x 45 + 200 hundredths each, with a
    // quiet line of the baud allowance before each resend; a repaint may end a wait a little late
    // (the more so on a loaded machine, with the clock running fast).
    constexpr uint32_t tries = 5 * 290 + 4 * 45;
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages[0].first.find("Not Present"), std::string::npos) << messages[0].first;
    EXPECT_GE(messages[0].second, tries);
    EXPECT_LT(messages[0].second, tries * 3 / 2);
    // The busy look goes as soon as the event loop runs again; then the click and the key arrive,
    // in the order they came.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return QApplication::overrideCursor() == nullptr && limiterInput.events.size() >= 4; }));
    const std::vector<std::pair<QEvent::Type, bool>> arrived = {{QEvent::MouseButtonPress, false},
                                                                {QEvent::MouseButtonRelease, false},
                                                                {QEvent::KeyPress, false},
                                                                {QEvent::KeyRelease, false}};
    EXPECT_EQ(limiterInput.events, arrived);
}

} // namespace
