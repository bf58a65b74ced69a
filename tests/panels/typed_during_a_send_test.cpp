// A comb depth typed while the window's previous change goes out to a unit slow to accept it (its
// reply held longer than the 0.15 s after which the link looks busy): the keys and the click wait
// for the exchange, then reach the boxes they were meant for in order, and the unit gets the
// typed depth, once.
#include "config_windows_fixture.h"
#include "first_use/watched_port.h"

#include "support/event_wait.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWindow>
#include <chrono>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class TypedDuringASend : public paneltest::ConfigWindowsTest {
protected:
    firstuse::WatchedPort port; // outlives the fixture's tear-down, which still talks through it

    void SetUp() override
    {
        ConfigWindowsTest::SetUp();
        port.speed = 1;
    }
};

TEST_F(TypedDuringASend, CombDepthTypedDuringTheSendReachesTheUnitOnce)
{
    struct Case {
        const char* name;
        const char* limit;       // the change that goes out, typed and entered first
        const char* typedBefore; // in the depth box, not committed, when the send starts
        const char* during;      // keys typed during the send; '|' a click into the limit box
        const char* shown;       // the depth box afterwards
        int16_t depth;
        int16_t word;            // the design block's depth word: -(1 - 10^((6 - depth) / 20)) x 32768
    };
    const Case cases[] = {
        {"keys typed into a box", "900", "", "45\r", "45", 45, -32400},
        {"a click into another box", "950", "30", "|", "30", 30, -30700},
        {"a key then a click", "1000", "2", "5|", "25", 25, -29091},
    };
    master::MasterControl& w = startWithWindows(true);
    w.cmbFilter[1]->setCurrentIndex(settings::ftComb);
    settle();
    settings::ConfigModel& m = settings::Model();
    whileOpen(w.btnFilterConfig[1], [&](panels::ConfigWindow& cw) {
        cw.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&cw));
        settle();
        auto* limit = cw.findChild<common::NumericBox*>("txtLimit");
        auto* depth = cw.findChild<common::NumericBox*>("txtDepth");
        ASSERT_TRUE(limit && depth);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QTest::mouseClick(limit, Qt::LeftButton);
            limit->selectAll();
            QTest::keyClicks(limit, c.limit);
            QTest::keyClick(limit, Qt::Key_Return);
            ASSERT_EQ(config::RefreshCountdown(), 5);
            QTest::mouseClick(depth, Qt::LeftButton);
            depth->selectAll();
            QTest::keyClicks(depth, c.typedBefore);
            const QString depthBefore = depth->text();
            const int16_t modelBefore = m.CombDepth[1];
            const int commits = unit->commandCount(192);
            received();

            // The unit holds its acceptance of the limit's design block while the user types.
            unitsim::Fault hold;
            hold.kind = unitsim::FaultKind::Held;
            hold.command = 192;
            unit->injectFault(hold);
            QObject context; // a call still queued when the tick is over is dropped with it
            bool asked = false, typed = false, released = false, busyLook = false;
            Clock::time_point heldSince{};
            port.onRest = [&] {
                if (!unit->holding())
                    return;
                if (!asked) {
                    asked = true;
                    heldSince = Clock::now();
                    // Delivered among the events the busy look lets through, as the window system's come.
                    QMetaObject::invokeMethod(
                        &context,
                        [&] {
                            for (const char* key = c.during; *key; ++key) {
                                if (*key == '|')
                                    QTest::mouseClick(cw.windowHandle(), Qt::LeftButton, {},
                                                      limit->mapTo(&cw, limit->rect().center()));
                                else if (*key == '\r')
                                    QTest::keyClick(cw.windowHandle(), Qt::Key_Return);
                                else
                                    QTest::keyClick(cw.windowHandle(), *key);
                            }
                            typed = true;
                        },
                        Qt::QueuedConnection);
                }
                if (typed && !released && Clock::now() - heldSince >= 400ms) {
                    busyLook = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                    released = unit->releaseHeld();
                }
            };
            device::setPort(&port);
            w.tmrBargraph_Timer();
            device::setPort(nullptr);
            port.onRest = nullptr;
            ASSERT_TRUE(released) << "the send did not wait for the typing";
            EXPECT_TRUE(busyLook);
            const std::vector<std::string> wire = received();
            ASSERT_EQ(wire.size(), 3u) << ::testing::PrintToString(wire);
            EXPECT_EQ(wire[2].rfind("192:", 0), 0u) << wire[2];
            // Nothing acted during the send.
            EXPECT_EQ(depth->text(), depthBefore);
            EXPECT_EQ(m.CombDepth[1], modelBefore);
            EXPECT_TRUE(depth->hasFocus());

            const bool clicked = std::string(c.during).find('|') != std::string::npos;
            EXPECT_TRUE(testsupport::waitUntil([&] {
                return depth->text() == c.shown && m.CombDepth[1] == c.depth && limit->hasFocus() == clicked;
            })) << depth->text().toStdString() << " " << m.CombDepth[1];
            ASSERT_TRUE(tickUntil([&] { return unit->commandCount(192) > commits + 1; }, "the typed depth at the unit"));
            settleTicks();
            EXPECT_EQ(unit->commandCount(192), commits + 2) << "the limit's send and the depth's";
            const unitsim::SynthesisBlock sent = unit->synthesis(1);
            EXPECT_EQ(static_cast<int16_t>(sent.bytes[6] | sent.bytes[7] << 8), c.word);
        }
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(titles());
    });
}

} // namespace
