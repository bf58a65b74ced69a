// What the user does while the link waits for the unit: a level box left during the wait sends
// the typed level, keys and clicks wait and then arrive in order, and a close asked for is
// carried out once the wait is over, after the input that came before it.
#include "first_use/watched_port.h"
#include "main/main_fixture.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <thread>

namespace {

using firstuse::WatchedPort;
using master::MasterControl;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class WaitingUser : public maintest::MainFixture {
protected:
    WatchedPort port; // outlives the fixture's tear-down, which still talks through it

    // The link on the real clock: a reply held for a moment stays within one try.
    void SetUp() override
    {
        MainFixture::SetUp();
        port.speed = 1;
    }

    // The main window shown and active, its start-up sends done; a window left by an earlier
    // case goes first.
    MasterControl& startShown()
    {
        if (window) {
            device::DisconnectLorn(false);
            services.reset();
            window.reset();
        }
        if (!unit)
            attachUnit();
        MasterControl& w = start();
        settings::Model().LevelControlMode = 0; // the level boxes in use
        w.ConfigMasterControl();
        settleTicks();
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    // One tick that sends the pending changes while the unit holds its reply to command: act
    // runs once during the wait, among the events the busy look lets through (as the window
    // system's events come), and the reply goes out once acted() holds. True when it did.
    bool tickHolding(int command, const std::function<void()>& act, const std::function<bool()>& acted)
    {
        unitsim::Fault hold;
        hold.kind = unitsim::FaultKind::Held;
        hold.command = command;
        unit->injectFault(hold);
        QObject context; // a call still queued when the tick is over is dropped with it
        bool asked = false;
        bool released = false;
        port.onRest = [&] {
            if (!asked && unit->holding()) {
                asked = true;
                QMetaObject::invokeMethod(&context, act, Qt::QueuedConnection);
            }
            if (asked && !released && acted())
                released = unit->releaseHeld();
        };
        device::setPort(&port);
        window->tmrBargraph_Timer();
        device::setPort(nullptr);
        port.onRest = nullptr;
        return released;
    }

    // Runs the event loop until done holds.
    static bool processUntil(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + Patience;
        while (!done() && std::chrono::steady_clock::now() < until) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
};

// Types text into a box as the keyboard does, over what it shows.
void type(QLineEdit& box, const char* text)
{
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
}

TEST_F(WaitingUser, LevelLeftDuringAWaitReachesTheUnit)
{
    struct Case {
        const char* name;
        int held;        // the command whose reply the unit holds
        std::function<void(MasterControl&)> pending; // what the tick sends
        const char* typed;  // in the left box, not yet committed when the tick starts
        int16_t position;   // 192 + 2 x dB
    };
    const Case cases[] = {
        {"the left level's own command waits", 0,
         [](MasterControl& w) {
             type(*w.txtGain[0], "-10");
             QTest::keyClick(w.txtGain[0], Qt::Key_Return);
         },
         "-20", 152},
        {"the right level's command waits, after the left level's turn", 1,
         [](MasterControl& w) {
             type(*w.txtGain[1], "+3");
             QTest::keyClick(w.txtGain[1], Qt::Key_Return);
         },
         "-30", 132},
    };
    MasterControl& w = startShown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.pending(w);
        ASSERT_EQ(config::RefreshCountdown(), 5);
        type(*w.txtGain[0], c.typed);
        const int16_t before = settings::Model().InputLevelPos[0];
        ASSERT_NE(before, c.position);

        // The focus leaves the box while the unit is slow to answer (input is held back during
        // the wait, but the program itself can move the focus, as a closing window does).
        const bool released = tickHolding(
            c.held, [&] { w.txtGain[1]->setFocus(Qt::OtherFocusReason); },
            [&] { return settings::Model().InputLevelPos[0] == c.position; });
        ASSERT_TRUE(released) << "the box was not left during the wait";
        ASSERT_TRUE(tickUntil(
            [&] {
                const std::optional<int> left = unit->lastValue(0);
                return left && (*left & 0xFF) == c.position;
            },
            "the typed level at the unit"));
        settleTicks();
        EXPECT_EQ(unit->lastValue(0).value_or(-1) & 0xFF, c.position);
        EXPECT_EQ(config::Shadow().OldInputLevelPos[0], c.position);
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());

    }
    EXPECT_EQ(unit->lastValue(1), 198);
}

// Keys and clicks the window system delivers while the unit is slow to accept a change (its reply
// held for more than the 0.15 s after which the link looks busy) wait for the exchange to end and
// then reach the boxes they were meant for, in order; what they typed is what the unit gets, once.
// No timer runs during the wait.
TEST_F(WaitingUser, InputDuringAWaitArrivesInOrderAfterIt)
{
    enum Act { Minus, Two, Five, Zero, Enter, ClickRight };
    struct Case {
        const char* name;
        const char* typedBefore; // in the left box, not committed, when the tick starts
        std::vector<Act> during;
        const char* shown;       // the left box afterwards
        bool rightHasFocus;
        int16_t sent;            // 192 + 2 x dB, the left level at the unit
    };
    const Case cases[] = {
        {"keys typed into a box", "", {Minus, Two, Zero, Enter}, "-20.0", false, 152},
        {"a click into another box", "-30", {ClickRight}, "-30.0", true, 132},
        {"a key then a click", "-2", {Five, ClickRight}, "-25.0", true, 142},
    };
    MasterControl& w = startShown();
    QWindow* const screen = w.windowHandle();
    ASSERT_NE(screen, nullptr);
    // The poll timer is off during its own tick; any other timer must not run in the wait either.
    int timerInWait = 0;
    int timerAfter = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++(unit->holding() ? timerInWait : timerAfter); });
    timer.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit& left = *w.txtGain[0];
        QLineEdit& right = *w.txtGain[1];
        // Something to send, then the user at the left box.
        QTest::mouseClick(w.btnLimiter, Qt::LeftButton);
        ASSERT_EQ(config::RefreshCountdown(), 5);
        type(left, c.typedBefore);
        const QString leftBefore = left.text();
        const int leftSent = unit->commandCount(0);
        received();
        timerInWait = timerAfter = 0;

        bool acted = false;
        bool busyLook = false;
        Clock::time_point heldSince{};
        const bool released = tickHolding(
            4,
            [&] {
                for (Act a : c.during) {
                    switch (a) {
                    case Minus: QTest::keyClick(screen, '-'); break;
                    case Two: QTest::keyClick(screen, '2'); break;
                    case Five: QTest::keyClick(screen, '5'); break;
                    case Zero: QTest::keyClick(screen, '0'); break;
                    case Enter: QTest::keyClick(screen, Qt::Key_Return); break;
                    case ClickRight:
                        QTest::mouseClick(screen, Qt::LeftButton, {}, right.mapTo(&w, right.rect().center()));
                        break;
                    }
                }
                acted = true;
            },
            [&] {
                // Held about 0.4 s, so that the timer would have run many times.
                if (heldSince == Clock::time_point{})
                    heldSince = Clock::now();
                if (!acted || Clock::now() - heldSince < 400ms)
                    return false;
                busyLook = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                return true;
            });
        ASSERT_TRUE(released);
        EXPECT_TRUE(busyLook);
        EXPECT_EQ(timerInWait, 0);
        // Only the change went out: nothing of the link ran inside the wait.
        const std::vector<std::string> wire = received();
        ASSERT_EQ(wire.size(), 1u) << ::testing::PrintToString(wire);
        EXPECT_EQ(wire[0].rfind("4:", 0), 0u) << wire[0];
        // Nothing acted during the wait.
        EXPECT_EQ(left.text(), leftBefore);
        EXPECT_TRUE(left.hasFocus());

        // Once the look goes, the input arrives.
        EXPECT_TRUE(processUntil([&] { return left.text() == c.shown && right.hasFocus() == c.rightHasFocus; }))
            << left.text().toStdString() << (right.hasFocus() ? ", the right box has the focus" : "");
        EXPECT_EQ(settings::Model().InputLevelPos[0], c.sent);
        ASSERT_TRUE(tickUntil([&] { return unit->commandCount(0) > leftSent; }, "the typed level at the unit"));
        settleTicks();
        EXPECT_EQ(unit->commandCount(0), leftSent + 1);
        EXPECT_EQ(unit->lastValue(0).value_or(-1) & 0xFF, c.sent);
        // The timer runs again once the wait is over.
        EXPECT_TRUE(processUntil([&] { return timerAfter > 0; }));
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
    }
}

TEST_F(WaitingUser, CloseAskedDuringAWaitIsCarriedOutWhenItEnds)
{
    struct Case {
        const char* name;
        std::function<void(MasterControl&)> ask;
    };
    const Case cases[] = {
        // The window manager's close box and its Alt+F4 reach the window as the same event.
        {"close box",
         [](MasterControl& w) {
             QCloseEvent close;
             QSpontaneKeyEvent::setSpontaneous(&close);
             QCoreApplication::instance()->notify(w.windowHandle(), &close);
         }},
        {"File > Exit", [](MasterControl& w) { w.mnuExit->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MasterControl& w = startShown();
        const int32_t agcBefore = w.btnAgc->Value();
        const int agcSent = unit->commandCount(19);
        const int limiterSent = unit->commandCount(4);
        QTest::mouseClick(w.btnLimiter, Qt::LeftButton);
        ASSERT_EQ(config::RefreshCountdown(), 5);

        QObject context;
        bool asked = false;
        const bool released = tickHolding(
            4,
            [&] {
                // A click on the AGC button in the same wait, as the window system would deliver
                // it, then the close, delivered after the click.
                const QPointF at(5, 5);
                for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                    QCoreApplication::postEvent(w.btnAgc, new QMouseEvent(type, at, w.btnAgc->mapToGlobal(at),
                                                                          Qt::LeftButton, Qt::LeftButton,
                                                                          Qt::NoModifier));
                QMetaObject::invokeMethod(
                    &context,
                    [&] {
                        c.ask(w);
                        asked = true;
                    },
                    Qt::QueuedConnection);
            },
            [&] { return asked; });
        ASSERT_TRUE(released);
        // Not inside the wait's own caller: the tick has run to its end with the window open.
        EXPECT_FALSE(w.unloaded());
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(unit->commandCount(4), limiterSent + 1);
        EXPECT_EQ(w.btnAgc->Value(), agcBefore) << "the click reached the AGC button during the wait";

        ASSERT_TRUE(processUntil([&] { return w.unloaded(); })) << "the close was dropped";
        EXPECT_FALSE(w.isVisible());
        // The click came first: the AGC switched, and its change went out before the port closed.
        EXPECT_EQ(settings::Model().AgcOn == 1, agcBefore == 0);
        EXPECT_EQ(unit->commandCount(19), agcSent + 1);
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
    }
}

} // namespace
