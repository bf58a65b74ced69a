// A unit that stops answering while its port stays open, as the user sees it: the status box
// says so and the meters fall to their floor until it answers again; a command or the start-up
// handshake names the try it waits through, a synthesis its pass, and the messages at the end
// are the usual ones.
#include "first_use/watched_port.h"
#include "main/main_fixture.h"
#include "main/stepped_clock_port.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "config/level_conversions.h"
#include "main/frm_splash.h"
#include "support/event_wait.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <set>

namespace {

using firstuse::WatchedPort;

using unitsim::silentForever;

// What a meter shows for a level word.
int bar(double level)
{
    common::LevelBar reference;
    reference.setValue(config::DbToBarPosition(config::LevelToDb(level)));
    return reference.Value();
}

// The texts a widget showed each time it was painted.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(std::function<QString()> text) : text_(std::move(text)) {}
    std::set<std::string> texts;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            texts.insert(text_().toStdString());
        return false;
    }

private:
    std::function<QString()> text_;
};

const std::set<std::string> allTriesOnCom1 = {
    "Waiting for the unit on COM1: try 1 of 5", "Waiting for the unit on COM1: try 2 of 5",
    "Waiting for the unit on COM1: try 3 of 5", "Waiting for the unit on COM1: try 4 of 5",
    "Waiting for the unit on COM1: try 5 of 5",
};

std::set<std::string> waitingTexts(const std::set<std::string>& texts)
{
    std::set<std::string> out;
    for (const std::string& t : texts)
        if (t.rfind("Waiting", 0) == 0)
            out.insert(t);
    return out;
}

class SilentUnit : public maintest::MainFixture {
protected:
    WatchedPort port; // outlives the fixture's tear-down, which still talks through it
    maintest::SteppedClockPort clock;

    // Poll ticks 50 ms of the link's clock apart.
    void clockedTicks(int count)
    {
        for (int i = 0; i < count; ++i) {
            tick();
            clock.step(5);
        }
    }

    // Level requests the unit has taken off the line, once it has read all that was sent.
    int levelRequests() const
    {
        EXPECT_TRUE(unit->waitIdle(Patience));
        return unit->commandCount(232);
    }

    // The four main meters as (input left, input right, output left, output right).
    std::vector<int> meters() const
    {
        return {window->lbInputLeft->Value(), window->lbInputRight->Value(), window->lbOutputLeft->Value(),
                window->lbOutputRight->Value()};
    }
};

TEST_F(SilentUnit, StatusSaysNoReplyAndMetersFallUntilTheUnitAnswersAgain)
{
    unitsim::SimulatedUnit& u = attachUnit();
    unitsim::UnitStatus levels;
    levels.levels = {20675, 2068, 0, 0, 6538, 0};  // 0 dB, -20 dB, output -10 dB and silence
    levels.blockLevel[0] = 12000;                   // what a stage window's meter reads
    levels.statusWord2 = 0x80;                      // stage 1 adapting
    u.setStatus(levels);
    master::MasterControl& w = start();
    ASSERT_TRUE(shown.empty());
    const std::vector<int> live = {bar(20675), bar(2068), bar(6538), bar(1)};
    ASSERT_TRUE(tickUntil([&] { return meters() == live; }, "the meters showing the unit's levels"));
    ASSERT_TRUE(tickUntil([] { return device::Link().PendingTicks == 0; }, "no poll outstanding"));
    w.tmrIcon_Timer();
    EXPECT_EQ(statusText(), "Connected COM 1 115200 Baud");

    device::setPort(&clock);
    u.injectFault(silentForever());
    unitAnswers = false;
    const int asked = levelRequests();
    // A level request waits 20 ticks (1 s) for its reply: sent on tick 1, given up on tick 21;
    // the second one, sent on tick 22, still waits on tick 41, 2 s after the first went out.
    clockedTicks(40);
    EXPECT_EQ(device::Link().PollFailures, 1);
    w.tmrIcon_Timer();
    EXPECT_EQ(statusText(), "Connected COM 1 115200 Baud");
    EXPECT_EQ(meters(), live);
    clockedTicks(1);
    w.tmrIcon_Timer();
    EXPECT_EQ(statusText(), "No reply from the unit");
    EXPECT_EQ(meters(), (std::vector<int>{bar(1), bar(1), bar(1), bar(1)}));
    EXPECT_EQ(device::Status().InputLevelLeft, 1);
    EXPECT_EQ(device::Status().BlockLevelWord[1], 0);
    EXPECT_EQ(device::Status().UnitStatusWord2, 0);
    // The picture stands still; the link is held and still polled.
    const int picture = w.infoPictureShown();
    w.tmrIcon_Timer();
    EXPECT_EQ(w.infoPictureShown(), picture);
    clockedTicks(30);
    EXPECT_NE(device::Link().Connected, 0);
    EXPECT_EQ(levelRequests(), asked + 4); // sent on ticks 1, 22, 43 and 64
    EXPECT_TRUE(shown.empty());

    // The unit answers again: the next answered poll brings both back.
    u.clearFaults();
    unitAnswers = true;
    ASSERT_TRUE(tickUntil([] { return device::Link().PendingTicks == 0; }, "the unanswered poll given up"));
    const int before = levelRequests();
    tick(); // sends and waits for the answer
    tick(); // takes it
    EXPECT_EQ(levelRequests(), before + 1);
    w.tmrIcon_Timer();
    EXPECT_EQ(statusText(), "Connected COM 1 115200 Baud");
    EXPECT_EQ(meters(), live);
    EXPECT_EQ(device::Status().BlockLevelWord[1], 12000);
    EXPECT_EQ(device::Status().UnitStatusWord2, 0x80);
    const int moving = w.infoPictureShown();
    w.tmrIcon_Timer();
    EXPECT_EQ(w.infoPictureShown(), moving % 19 + 1);
    EXPECT_TRUE(shown.empty());

    // Silent for good: the link still drops after the usual count of failed polls (more than
    // 10000 / interval: with one-second ticks, on the eleventh).
    w.tmrBargraph.setInterval(1000);
    ASSERT_TRUE(tickUntil([] { return device::Link().PendingTicks == 0; }, "no poll outstanding"));
    u.injectFault(silentForever());
    unitAnswers = false;
    const int lastAsked = levelRequests();
    ASSERT_TRUE(tickUntil([&] { return !shown.empty(); }, "the connection-lost message"));
    EXPECT_EQ(titles(), std::vector<std::string>{"Brimvale Connection Lost"});
    EXPECT_EQ(levelRequests(), lastAsked + 11);
    EXPECT_EQ(device::Link().Connected, 0);
    w.tmrIcon_Timer();
    EXPECT_EQ(statusText(), "COM 1 is closed");
}

TEST_F(SilentUnit, CommandNamesItsTryWhileItWaitsAndEndsWithTheUsualMessage)
{
    unitsim::SimulatedUnit& u = attachUnit();
    master::MasterControl& w = start();
    ASSERT_TRUE(shown.empty());
    settleTicks();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    u.injectFault(silentForever());
    unitAnswers = false;
    device::setPort(&port);

    PaintedTexts painted([&w] { return w.txtComInfo->toPlainText(); });
    w.txtComInfo->viewport()->installEventFilter(&painted);
    std::set<std::string> grabbed;
    const QString shots = QString::fromStdString((testsupport::buildBinDir() / "screenshots").string());
    QDir().mkpath(shots);
    port.onRest = [&] {
        if (QApplication::overrideCursor() == nullptr)
            return; // not busy yet
        const std::string text = w.txtComInfo->toPlainText().toStdString();
        if (grabbed.insert(text).second && text.find("try 2") != std::string::npos)
            w.grab().save(shots + "/MasterControl_waiting.png");
    };

    // A click on the limiter; the next tick sends it to a unit that does not answer.
    QTest::mouseClick(w.btnLimiter, Qt::LeftButton);
    ASSERT_EQ(config::RefreshCountdown(), 5);
    w.tmrBargraph_Timer();
    device::setPort(&fastPort);
    port.onRest = nullptr;

    EXPECT_EQ(waitingTexts(painted.texts), allTriesOnCom1);
    EXPECT_EQ(waitingTexts(grabbed), allTriesOnCom1);
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(titles());
    EXPECT_EQ(shown[0].title, "Brimvale Communications Failure");
    EXPECT_EQ(shown[0].prompt, "Communications have failed with Brimvale on port COM1 while issuing Command #4.  "
                               "Please check all settings and connections, then attempt reconnect.");
    // Once the event loop runs, the status box shows the link as it is.
    ASSERT_TRUE(testsupport::waitUntil([] { return QApplication::overrideCursor() == nullptr; }));
    w.tmrIcon_Timer();
    EXPECT_EQ(statusText(), "COM 1 is closed");
}

TEST_F(SilentUnit, SynthesisNamesEachPassWhileTheUnitDoesNotConfirmIt)
{
    unitsim::SimulatedUnit& u = attachUnit();
    master::MasterControl& w = start();
    ASSERT_TRUE(shown.empty());
    settleTicks();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Every packet is taken; the command that designs the block is never confirmed.
    unitsim::Fault unconfirmed = silentForever();
    unconfirmed.command = 192;
    u.injectFault(unconfirmed);
    const int designed = u.commandCount(192);
    device::setPort(&port);
    PaintedTexts painted([&w] { return w.txtComInfo->toPlainText(); });
    w.txtComInfo->viewport()->installEventFilter(&painted);

    // A notch is designed by the unit itself.
    w.cmbFilter[1]->setCurrentIndex(settings::ftNotch);
    ASSERT_EQ(config::RefreshCountdown(), 5);
    w.tmrBargraph_Timer();
    device::setPort(&fastPort);

    EXPECT_EQ(waitingTexts(painted.texts), allTriesOnCom1);
    EXPECT_EQ(u.commandCount(192), designed + 5);
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(titles());
    EXPECT_EQ(shown[0].title, "Brimvale Communications Failure");
    EXPECT_EQ(shown[0].prompt, "Communications have failed with Brimvale on port COM1 while synthesizing filters.  "
                               "Please check all settings and connections, then attempt reconnect.");
}

TEST_F(SilentUnit, StartUpNamesThePortAndTryOnTheSplash)
{
    attachUnit().injectFault(silentForever());
    device::setPort(&port);
    std::unique_ptr<PaintedTexts> painted;
    port.onRest = [&] {
        master::FrmSplash* splash = window ? window->splash() : nullptr;
        if (!splash || painted)
            return;
        QLabel* label = splash->lblWaiting;
        painted = std::make_unique<PaintedTexts>([label] { return label->text(); });
        label->installEventFilter(painted.get());
    };
    start();
    device::setPort(&fastPort);
    port.onRest = nullptr;

    ASSERT_NE(painted, nullptr) << "the splash never showed during a wait";
    EXPECT_EQ(waitingTexts(painted->texts), allTriesOnCom1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].title, "Brimvale Not Present");
    EXPECT_EQ(shown[0].prompt,
              "Brimvale not present on port COM1.  Please check all settings and connections, then attempt reconnect.");
    EXPECT_EQ(window->splash(), nullptr);
}

} // namespace
