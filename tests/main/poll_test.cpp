// The poll tick driven tick by tick: countdown, request choice, meters, oversize labels, and the
// link-status text and pictures.
#include "main_fixture.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "config/level_conversions.h"
#include "device/configuration_under_way.h"

#include <QLabel>
#include <optional>

namespace maintest {
namespace {

using master::MasterControl;

// A tick lowers the countdown by one and sends the pending changes when it finds the countdown at
// 5, then sets it to 0. For example, a start of 7 reads 6, 5 and then 0, sending on tick 3. A
// start below 5, such as 1 or -3, drops to 0 without sending.
TEST_F(MainFixture, CountdownSendsOnTheTickThatReadsFive)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    struct Case {
        int16_t start;
        std::vector<int16_t> after;  // the countdown after each tick
        int sendTick;                // 1-based; 0 = no send
        // While a configuration is under way the countdown holds and nothing is sent.
        bool underWay = false;       // the ticks run inside a configuration: they only poll
    };
    const Case cases[] = {
        {5, {0, 0}, 1}, {7, {6, 5, 0}, 3}, {10, {9, 8, 7, 6, 5, 0}, 6}, {1, {0, 0}, 0}, {-3, {0}, 0}, {6, {5, 0}, 2},
        {5, {5, 5, 5}, 0, true}, {7, {7, 7}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.underWay ? " under way" : ""));
        w.EnableMainTimer(true);
        config::RefreshCountdown() = c.start;
        // -1 is a marker here; a send clears it to 0, which is how the test tells when the send
        // happened.
        config::Device().StageChanged[1] = -1;  // cleared by a send
        std::optional<device::ConfigurationUnderWay> underWay;
        if (c.underWay)
            underWay.emplace();
        for (std::size_t t = 0; t < c.after.size(); ++t) {
            w.tmrBargraph_Timer();
            EXPECT_EQ(config::RefreshCountdown(), c.after[t]) << "tick " << t + 1;
            // Once sent, the flag stays 0 on every later tick.
            const bool sent = c.sendTick != 0 && int(t) + 1 >= c.sendTick;
            EXPECT_EQ(config::Device().StageChanged[1], sent ? 0 : -1) << "tick " << t + 1;
        }
        EXPECT_TRUE(w.mainTimerEnabled());
        if (!c.underWay)
            continue;
        // What waited goes out once the configuration has ended.
        underWay.reset();
        // After the configuration ends, the ticks from start down to 5 bring the held send; for
        // example, a start of 7 takes three ticks: 7, 6, then 5, which sends.
        for (int t = c.start; t >= 5; --t)
            w.tmrBargraph_Timer();
        EXPECT_EQ(config::RefreshCountdown(), 0);
        EXPECT_EQ(config::Device().StageChanged[1], 0);
    }
}

TEST_F(MainFixture, TickDoesNothingWhileItsTimerIsOffAndStaysOffWhenSwitchedOffInside)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    w.EnableMainTimer(false);
    config::RefreshCountdown() = 3;
    w.tmrBargraph_Timer();
    EXPECT_EQ(config::RefreshCountdown(), 3);

    // Something inside the tick (here the send) switches polling off: it stays off.
    w.EnableMainTimer(true);
    EXPECT_TRUE(w.tmrBargraph.isActive());
    config::RefreshCountdown() = 5;
    // The stage recomputation is replaced with one that does nothing, so the send reaches only the
    // hooked coefficient display.
    master::Hooks().recomputeStages = [](MasterControl&) {};
    config::Device().CoefDisplayStale = 0;
    struct OffWhenSending : config::ConfigUi {
        MasterControl* w;
        void CoefDisplayInitialize() override { w->EnableMainTimer(false); }
    } off;
    off.w = &w;
    // setConfigUi returns the previous UI, which is restored straight after the tick.
    config::ConfigUi* before = config::setConfigUi(&off);
    config::Device().CoefDisplayStale = -1;
    w.tmrBargraph_Timer();
    config::setConfigUi(before);
    // The tick must not switch the timer back on after code inside it has switched it off.
    EXPECT_FALSE(w.mainTimerEnabled());
    EXPECT_FALSE(w.tmrBargraph.isActive());
}

// True when seen runs through cycle from one of its places.
bool followsCycle(const std::vector<device::PollKind>& seen, const std::vector<device::PollKind>& cycle)
{
    // Tries each starting place r in the cycle. For example, seen {EqData, Bargraph, EqData}
    // against the cycle {Bargraph, EqData} fails at r=0 and matches at r=1. An empty seen matches
    // at r=0, and an empty cycle never matches.
    for (std::size_t r = 0; r < cycle.size(); ++r) {
        bool ok = true;
        for (std::size_t i = 0; i < seen.size() && ok; ++i)
            ok = seen[i] == cycle[(r + i) % cycle.size()];
        if (ok)
            return true;
    }
    return false;
}

TEST_F(MainFixture, RequestChoiceFollowsTheDisplayModeAndTheEqualiserMonitor)
{
    attachUnit();
    start();
    ASSERT_TRUE(shown.empty());
    using K = device::PollKind;
    struct Case {
        int16_t mode;
        int16_t monitor;
        std::vector<K> cycle;  // the requests sent, one per exchange, repeating
    };
    // Mode 9 polls like mode 0; mode 3 ignores the equaliser monitor; mode 4 asks only for the
    // other spectrum.
    const Case cases[] = {
        {0, 0, {K::Bargraph}},
        {0, -1, {K::Bargraph, K::EqData}},
        {9, -1, {K::Bargraph, K::EqData}},
        {1, 0, {K::CoefData}},
        {1, -1, {K::CoefData, K::EqData}},
        {2, 0, {K::Spectrum}},
        {2, -1, {K::Spectrum, K::EqData}},
        {3, -1, {K::Spectrum}},
        {4, -1, {K::AsifSpectrum}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " monitor " + std::to_string(c.monitor));
        settleTicks();
        master::State().DisplayMode = c.mode;
        master::State().EqLceMonitor = c.monitor;
        std::vector<K> sent;
        // A request counts as sent when the tick began with none pending and ended with one; the
        // test allows up to 2000 ticks to collect six.
        for (int t = 0; t < 2000 && sent.size() < 6; ++t) {
            const K before = device::Link().PendingKind;
            tick();
            if (before == K::None && device::Link().PendingKind != K::None)
                sent.push_back(device::Link().PendingKind);
        }
        ASSERT_EQ(sent.size(), 6u);
        std::vector<int> kinds;
        for (K k : sent)
            kinds.push_back(int(k));
        EXPECT_TRUE(followsCycle(sent, c.cycle)) << ::testing::PrintToString(kinds);
    }
    // The unit must still be connected after every mode has been exercised.
    EXPECT_NE(device::Link().Connected, 0);
}

TEST_F(MainFixture, MetersAreUpdatedOnlyAfterTheLevelRequest)
{
    unitsim::SimulatedUnit& u = attachUnit();
    unitsim::UnitStatus levels;
    levels.levels = {20675, 20675, 0, 0, 20675, 20675};
    u.setStatus(levels);
    MasterControl& w = start();
    master::State().EqLceMonitor = -1;
    // Levels only: the equaliser request leaves the meters alone. The spectrum analyser: every
    // tick that handles a request draws them.
    struct Case {
        int16_t mode;
        device::PollKind request;
        bool eqDraws;
    };
    for (const Case c : {Case{0, device::PollKind::Bargraph, false}, Case{2, device::PollKind::Spectrum, true}}) {
        SCOPED_TRACE(c.mode);
        settleTicks();
        master::State().DisplayMode = c.mode;
        int modeTicks = 0;
        int eqTicks = 0;
        // The loop runs at least 16 ticks, and on until both kinds of request have been seen, with
        // a cap of 400.
        for (int t = 0; t < 400 && (modeTicks == 0 || eqTicks == 0 || t < 16); ++t) {
            // 7 is a marker: the meter counts as drawn when the tick has changed it.
            w.lbInputLeft->setValue(7);
            const device::PollKind before = device::Link().PendingKind;
            tick();
            // The request this tick chose: the one it collected, or the one it sent.
            const device::PollKind chosen = before != device::PollKind::None ? before : device::Link().PendingKind;
            const bool drawn = w.lbInputLeft->Value() != 7;
            if (chosen == device::PollKind::EqData) {
                ++eqTicks;
                EXPECT_EQ(drawn, c.eqDraws) << "tick " << t;
            } else if (chosen == c.request) {
                ++modeTicks;
                EXPECT_TRUE(drawn) << "tick " << t;
            }
        }
        EXPECT_GT(modeTicks, 0);
        EXPECT_GT(eqTicks, 0);
    }
}

TEST_F(MainFixture, LimiterMarkersFollowTheLimiterButtonAndThreshold)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    w.EnableMainTimer(true);
    // With the limiter on, its threshold places the input markers at the bar position for -12 dB.
    settings::Model().LimiterThreshold = 2;  // -12 dB
    if (w.btnLimiter->Value() == 0)
        w.btnLimiter->Click();
    config::RefreshCountdown() = 0;
    w.tmrBargraph_Timer();
    EXPECT_EQ(w.lbInputLeft->MarkerStyle(), 0);
    EXPECT_EQ(w.lbInputRight->MarkerValue(), config::DbToBarPosition(-12));
    EXPECT_EQ(w.lbOutputLeft->MarkerStyle(), 5);
    // With no link, the bars stay empty and the status keeps a level of 1.
    EXPECT_LE(w.lbInputLeft->Value(), 0);  // not connected: empty bars
    EXPECT_EQ(device::Status().InputLevelLeft, 1);

    w.btnLimiter->Click();
    config::RefreshCountdown() = 0;
    w.tmrBargraph_Timer();
    // With the limiter off, the input markers take the same style 5 the output markers had.
    EXPECT_EQ(w.lbInputLeft->MarkerStyle(), 5);
    EXPECT_EQ(w.lbInputRight->MarkerStyle(), 5);
}

TEST_F(MainFixture, OversizeLabelsFollowTheExtraDspStages)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    w.EnableMainTimer(true);
    // A non-zero entry at index 4 shows both oversize labels on the next tick, and zero hides them
    // again.
    config::Limits().ExtraDspStages[4] = 1;
    w.tmrBargraph_Timer();
    EXPECT_FALSE(w.lblOversizeFilters[0]->isHidden());
    EXPECT_FALSE(w.lblOversizeFilters[1]->isHidden());
    config::Limits().ExtraDspStages[4] = 0;
    w.tmrBargraph_Timer();
    EXPECT_TRUE(w.lblOversizeFilters[0]->isHidden());

    // A full configuration shows them too, without waiting for a tick.
    config::Limits().ExtraDspStages[2] = 2;
    // A full configuration refreshes the labels straight away, here from a non-zero entry at index
    // 2.
    w.ConfigMasterControl();
    EXPECT_FALSE(w.lblOversizeFilters[1]->isHidden());
}

TEST_F(MainFixture, StatusTextAndPicturesFollowTheLinkState)
{
    mapCom1("/nonexistent/brimvalex-tty");
    MasterControl& w = start();
    settings::Model().ComPort = 3;
    settings::Model().BaudIndex = 3;

    w.setIconTag("1");
    std::vector<int> frames;
    for (int i = 0; i < 21; ++i) {
        w.tmrIcon_Timer();
        frames.push_back(w.infoPictureShown());
    }
    EXPECT_EQ(statusText(), "Connected COM 3 38400 Baud");
    std::vector<int> expected;
    // Tag "1" steps through pictures 1 to 19 and wraps back to 1; for example, a first frame of 15
    // runs 15, 16, 17, 18, 19, 1, 2 and so on. Baud index 3 shows 38400.
    for (int i = 0; i < 21; ++i)
        expected.push_back(frames[0] + i <= 19 ? frames[0] + i : frames[0] + i - 19);
    EXPECT_EQ(frames, expected);
    ASSERT_EQ(w.imglstInfoPics.size(), 19u);
    EXPECT_EQ(w.imglstInfoPics[0].size(), QSize(100, 32));

    w.setIconTag("2");
    w.tmrIcon_Timer();
    EXPECT_EQ(statusText(), "COM 3 is closed");
    // Tag "2" shows picture 1 and keeps it on later ticks, without animating.
    EXPECT_EQ(w.infoPictureShown(), 1);
    w.tmrIcon_Timer();
    EXPECT_EQ(w.infoPictureShown(), 1);

    // A new port or rate shows at once, not only at the next change of the link state.
    settings::Model().ComPort = 4;
    // The port number is read on every icon tick, so the text follows a new port even though the
    // link state has not changed.
    w.tmrIcon_Timer();
    EXPECT_EQ(statusText(), "COM 4 is closed");
}

} // namespace
} // namespace maintest
