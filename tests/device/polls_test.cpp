// The polled requests, tick by tick, against a scripted port.
#include "fake_port.h"

#include "config/device_state.h"
#include "device/configuration_under_way.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace device;
using namespace linktest;

namespace {

class Polls : public ::testing::Test, public LinkFixture {
protected:
    Polls() { connect(); }
    // One poll tick of 50 ms.
    template <class F>
    void tick(F request)
    {
        port.now += 5;
        request();
    }
    // One status request and its whole reply.
    void exchange()
    {
        tick(RequestBargraphData);
        tick(RequestBargraphData);
    }
    // The unit answers every request with this reply.
    void answerWith(std::string reply)
    {
        port.onWrite = [reply](FakePort& p, const std::string&) { p.arrive(1, reply); };
    }
    // A level request sent, then the port says the device has gone away: the polls drop the link.
    void loseByThePolls()
    {
        tick(RequestBargraphData);
        port.errorBits = 0x80;
        tick(RequestBargraphData);
        port.errorBits = 0;
        ASSERT_EQ(Link().Connected, 0);
    }
    int sent(int command) const
    {
        int n = 0;
        for (int c : port.commands())
            n += c == command;
        return n;
    }
};

std::string frameText(int16_t command, int32_t value)
{
    CommandFrame f = BuildCommandFrame(command, value);
    return std::string(f.begin(), f.end());
}

std::string withFloat(std::string reply, std::size_t at, float f)
{
    std::memcpy(reply.data() + at, &f, 4);
    return reply;
}

} // namespace

TEST_F(Polls, StatusFrameDecoding)
{
    std::string r = statusReply("!MG", {{3, 0xFF}, {4, 0xFF}, {5, 0x12}, {6, 0x85}, {11, 0xC3}, {12, 0x50},
                                        {15, 0xFF}, {16, 0xFF}, {17, 0x04}, {18, 0x80}, {19, 0x34}, {20, 0x12},
                                        {33, 0xFE}, {34, 0xFF}, {35, 0x1F}, {36, 0x02}, {43, 0xA7}, {44, 0x05}});
    ParseStatusFrame(r);
    const StatusData& s = Status();
    EXPECT_EQ(s.InputLevelLeft, 32767) << "the top bit of the high byte is dropped";
    EXPECT_EQ(s.InputLevelRight, 0x0512);
    EXPECT_EQ(s.OutputLevelLeft, 20675);
    EXPECT_EQ(s.UnitStatusWord, 65535);
    EXPECT_EQ(s.StatusBit9, -1);
    EXPECT_EQ(s.PrevStatusBit9, -1);
    EXPECT_EQ(s.UnitStatusWord2, 0x8004);
    EXPECT_EQ(s.BlockLevelWord[1], 0x1234);
    EXPECT_EQ(s.BlockLevelWord[8], 65534);
    EXPECT_EQ(s.BlockFlags[2], 15);
    EXPECT_EQ(s.BlockFlags[1], 2);
    EXPECT_EQ(s.BlockFlags[10], 7);
    EXPECT_EQ(s.BlockFlags[9], 5);
}

TEST_F(Polls, BargraphRequestIsSentThenCollected)
{
    answerWith(statusReply("!MG", {{3, 0x10}, {4, 0x27}}));
    Link().PollFailures = 4;
    tick(RequestBargraphData);
    EXPECT_EQ(port.commands(), std::vector<int>{232});
    EXPECT_EQ(Link().PendingTicks, 20);
    EXPECT_EQ(Link().PendingBytes, 46);
    tick(RequestBargraphData);
    EXPECT_EQ(Status().InputLevelLeft, 0x2710);
    EXPECT_EQ(Link().PendingTicks, 0);
    EXPECT_EQ(Link().PollFailures, 0);
    EXPECT_EQ(port.queued(), 0u);
    EXPECT_EQ(port.writes.size(), 1u) << "never waits, never sends twice";
}

TEST_F(Polls, SilentUnitLosesTheLinkAfter201Requests)
{
    window.setStatusIconTag("1");
    int ticks = 0;
    while (Link().Connected && ticks < 10000) {
        tick(RequestBargraphData);
        ++ticks;
    }
    EXPECT_EQ(sent(232), 201);
    EXPECT_EQ(ticks, 201 * 21);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].prompt, "Brimvale Connection Lost.  Please check all connections before attempting reconnect.");
    EXPECT_EQ(messages[0].title, "Brimvale Connection Lost");
    EXPECT_EQ(window.statusIconTag(), "2");
    tick(RequestBargraphData);
    EXPECT_EQ(sent(232), 201) << "no poll while the link is down";
}

// The unit counts as silent once the polls have gone 2 s without a new byte, however long the
// outstanding request may itself wait; its levels fall to the floor, the link stays, and the next
// whole reply clears it.
TEST_F(Polls, SilentAfterTwoSecondsWithoutANewByte)
{
    struct Case {
        const char* name;
        void (*request)();
        std::string reply;                                      // a whole reply, at the end
        std::vector<std::pair<uint32_t, std::size_t>> trickle; // after the first request: (delay, bytes)
        int foregroundAfter;                                    // a foreground exchange after this tick
        int silentOn;                                           // the tick that finds the unit silent
    };
    const Case cases[] = {
        // Sent on tick 1; on tick 41, 2 s later, nothing has come.
        {"levels", RequestBargraphData, statusReply("!MG"), {}, 0, 41},
        {"equaliser", RequestEQData, statusReply("!EG", {}, 8), {}, 0, 41},
        {"spectrum", RequestSpectrumData, statusReply("!S1", {}, 558), {}, 0, 41},
        // A byte every 1.5 s keeps the unit heard though no reply completes; the last one comes
        // on tick 181, the request gives up on tick 201 and the next goes out on tick 202.
        {"spectrum trickling",
         RequestSpectrumData,
         statusReply("!S1", {}, 558),
         {{150, 1}, {300, 1}, {450, 1}, {600, 1}, {750, 1}, {900, 1}},
         0,
         221},
        // Part of a reply on tick 3, then nothing: 2 s after it, while the second request waits.
        {"levels cut short", RequestBargraphData, statusReply("!MG"), {{10, 20}}, 0, 43},
        // A command between two unanswered requests: the quiet time starts again with the next
        // request, sent on tick 31.
        {"levels beside a command", RequestBargraphData, statusReply("!MG"), {}, 30, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkFixture f;
        f.connect();
        Status().InputLevelLeft = 1234;
        bool first = true;
        f.port.onWrite = [&](FakePort& p, const std::string&) {
            if (first)
                for (const auto& [delay, count] : c.trickle)
                    p.arrive(delay, std::string(count, 'x'));
            first = false;
        };
        int silentOn = 0;
        for (int t = 1; t <= 400 && silentOn == 0; ++t) {
            f.port.now += 5;
            c.request();
            if (Link().NoReply)
                silentOn = t;
            if (t == c.foregroundAfter)
                CompletePendingRequest();
        }
        EXPECT_EQ(silentOn, c.silentOn);
        EXPECT_EQ(Status().InputLevelLeft, 0);
        EXPECT_NE(Link().Connected, 0);
        EXPECT_TRUE(f.messages.empty());

        f.port.arrive(0, c.reply);
        f.port.now += 5;
        c.request();
        EXPECT_FALSE(Link().NoReply);
    }
}

// However the unit goes (silent behind an open port, Disconnect, a link the polls lose), what it
// last said of its levels, lamps and overloads goes with it: every word the windows read of them
// is at its floor at once.
TEST_F(Polls, LevelsLampsAndOverloadsFallWithTheUnitHoweverItGoes)
{
    struct Case {
        const char* name;
        std::function<void()> lose;
    };
    const Case cases[] = {
        {"fallen silent",
         [this] {
             port.onWrite = nullptr;
             for (int t = 0; t < 60 && !Link().NoReply; ++t)
                 tick(RequestBargraphData);
             ASSERT_TRUE(UnitSilent());
         }},
        {"Disconnect", [] { DisconnectLorn(true); }},
        {"lost by the polls", [this] { loseByThePolls(); }},
    };
    // Every level byte 0x20 0x4E (20000), block 1 adapting and both traces overloaded (0xC080),
    // every block's flags 8; blocks 9 and 10 from the equaliser reply.
    std::vector<std::pair<int, int>> bytes = {{17, 0x80}, {18, 0xC0}};
    for (int at : {3, 5, 7, 9, 11, 13, 19, 21, 23, 25, 27, 29, 31, 33})
        bytes.insert(bytes.end(), {{at, 0x20}, {at + 1, 0x4E}});
    for (int at = 35; at <= 44; ++at)
        bytes.push_back({at, 8});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Link() = {};
        Status() = {};
        connect();
        answerWith(statusReply("!EG", {{3, 0x20}, {4, 0x4E}, {5, 0x20}, {6, 0x4E}}, 8));
        tick(RequestEQData);
        tick(RequestEQData);
        answerWith(statusReply("!MG", bytes));
        exchange();
        const StatusData& s = Status();
        ASSERT_EQ(s.InputLevelLeft, 20000);
        ASSERT_EQ(s.OutputLevelRight, 20000);
        ASSERT_EQ(s.UnitStatusWord2, 0xC080);
        ASSERT_EQ(s.BlockLevelWord[10], 20000);
        ASSERT_EQ(s.BlockFlags[3], 8);

        c.lose();
        const std::vector<int32_t> levels = {s.InputLevelLeft,   s.InputLevelRight, s.LevelWord3,
                                             s.LevelWord4,       s.OutputLevelLeft, s.OutputLevelRight,
                                             s.UnitStatusWord2};
        EXPECT_EQ(levels, std::vector<int32_t>(7, 0));
        for (long b = 1; b <= 10; ++b) {
            EXPECT_EQ(s.BlockLevelWord[b], 0) << "block " << b;
            EXPECT_EQ(s.BlockFlags[b], 0) << "block " << b;
        }
    }
}

TEST_F(Polls, LongRequestsWait200TicksAtFiftyAndTheLimitFollowsTheInterval)
{
    tick(RequestSpectrumData);
    EXPECT_EQ(Link().PendingTicks, 200);
    CompletePendingRequest();
    window.setPollTimerInterval(1000);
    tick(RequestSpectrumData);
    EXPECT_EQ(Link().PendingTicks, 10);
    Link().PollFailures = 10;
    for (int i = 0; i < 10; ++i)
        tick(RequestSpectrumData);
    EXPECT_EQ(Link().Connected, 0) << "more than 10000 / 1000 failures";
}

TEST_F(Polls, WrongTagsAndErrorBits)
{
    struct Case {
        const char* name;
        std::string reply;
        int16_t errorBits;
        int failuresAfter;
        bool connected;
    };
    const Case cases[] = {
        {"good reply", statusReply("!MG"), 0, 0, true},
        {"wrong tag counts", statusReply("!ZZ"), 0, 4, true},
        {"garbage before", "xx" + statusReply("!MG"), 0, 4, true},
        {"error bits", statusReply("!MG"), 0x10, 4, true},
        {"error 0x80 drops at once", "", 0x80, 4, false},
        {"device gone drops at once", "", support::commBadRequest, 4, false},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        f.connect();
        Link().PollFailures = 3;
        f.port.onWrite = [&](FakePort& p, const std::string&) { p.arrive(1, c.reply); };
        f.port.now += 5;
        RequestBargraphData();
        f.port.errorBits = c.errorBits;
        f.port.now += 5;
        RequestBargraphData();
        EXPECT_EQ(Link().PendingTicks, 0) << c.name;
        EXPECT_EQ(Link().Connected != 0, c.connected) << c.name;
        if (c.connected)
            EXPECT_EQ(Link().PollFailures, c.failuresAfter) << c.name;
        else
            EXPECT_EQ(f.messages.size(), 1u) << c.name;
    }
}

TEST_F(Polls, ReplyOfThePreviousDisplayModeIsDroppedWithoutCounting)
{
    answerWith(statusReply("!MG", {{3, 0x55}}));
    Link().PollFailures = 3;
    tick(RequestBargraphData);
    int16_t group = 0;
    tick([&] { RequestCoefData(1, config::Device().StageLastTap, group, Status().CoefBuffer, Status().CoefRead); });
    EXPECT_EQ(Status().InputLevelLeft, 0) << "not decoded";
    EXPECT_EQ(Link().PollFailures, 3);
    EXPECT_EQ(Link().PendingTicks, 0);
    EXPECT_EQ(port.queued(), 0u);
}

// The display switched filters while a group was on its way: it is not the new filter's, and
// the new filter starts at its own group 0.
TEST_F(Polls, CoefficientReplyForTheStageShownBeforeIsDroppedWithoutCounting)
{
    config::Device().StageLastTap[1] = 1023;
    config::Device().StageLastTap[2] = 1023;
    std::string reply = statusReply("!CV", {{3, 0x55}}, 815);
    reply[45] = 0;     // group 0
    reply[48] = 0x40;  // its first coefficient 64
    answerWith(reply);
    Link().PollFailures = 3;
    int16_t group = 0;
    CoefArray coefs{};
    std::optional<ReadOrigin> read;
    settings::Model().BandwidthIndex = 3;
    tick([&] { RequestCoefData(1, config::Device().StageLastTap, group, coefs, read); });
    EXPECT_EQ(port.writes.back().bytes, frameText(91, 0));
    tick([&] { RequestCoefData(2, config::Device().StageLastTap, group, coefs, read); });
    EXPECT_EQ(coefs[0], 0);
    EXPECT_FALSE(read) << "nothing read";
    EXPECT_EQ(Status().InputLevelLeft, 0) << "not decoded";
    EXPECT_EQ(Link().PollFailures, 3);
    EXPECT_EQ(Link().PendingTicks, 0);
    EXPECT_EQ(port.queued(), 0u);
    tick([&] { RequestCoefData(2, config::Device().StageLastTap, group, coefs, read); });
    EXPECT_EQ(port.writes.back().bytes, frameText(91, 4096)) << "block 2, group 0";
    tick([&] { RequestCoefData(2, config::Device().StageLastTap, group, coefs, read); });
    EXPECT_EQ(coefs[0], 64);
    EXPECT_EQ(read, (ReadOrigin{2, 3})) << "stage 2 at bandwidth index 3";
    EXPECT_EQ(Link().PollFailures, 0);
}

TEST_F(Polls, CoefficientRequestsCycleTheGroupsAndStoreOnlyTheGroupAsked)
{
    settings::Model().ChannelConfig = settings::cmStereoLinked;
    config::Device().StageLastTap[5] = 1023;
    int16_t group = 7;
    CoefArray coefs{};
    std::optional<ReadOrigin> read;
    // A stage not asked for before starts at its first group.
    EXPECT_TRUE(RequestCoefData(5, config::Device().StageLastTap, group, coefs, read));
    EXPECT_EQ(group, 0);
    EXPECT_EQ(port.writes.back().bytes, frameText(91, 12288));
    CompletePendingRequest();
    RequestCoefData(5, config::Device().StageLastTap, group, coefs, read);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(port.writes.back().bytes, frameText(91, 12289));
    CompletePendingRequest();
    group = 3;
    RequestCoefData(5, config::Device().StageLastTap, group, coefs, read);
    EXPECT_EQ(group, 0) << "4 x 256 > 1023";
    CompletePendingRequest();
    settings::Model().ChannelConfig = settings::cmMono;
    config::Device().StageLastTap[2] = 8191;

    // "!CV": status frame, group byte 1, 256 x 24-bit MSB first.
    std::string reply = statusReply("!CV", {{3, 0x07}}, 815);
    reply[45] = 0x21; // only the low 5 bits name the group
    const char first[] = {'\xFF', '\xFF', '\xFF', '\x7F', '\xFF', '\xFF', '\x80', '\x00', '\x00'};
    reply.replace(46, 9, first, 9);
    answerWith(reply);
    Link().PendingCoefStage = 2;  // stage 2's group 0 was asked last
    group = 0;
    tick([&] { RequestCoefData(2, config::Device().StageLastTap, group, coefs, read); });
    EXPECT_EQ(port.commands().back(), 91);
    tick([&] { RequestCoefData(2, config::Device().StageLastTap, group, coefs, read); });
    EXPECT_EQ(coefs[256], -1);
    EXPECT_EQ(coefs[257], 8388607);
    EXPECT_EQ(coefs[258], -8388608);
    EXPECT_EQ(Status().InputLevelLeft, 7);
    EXPECT_EQ(Link().PollFailures, 0);

    // The unit names another group: nothing is stored and the request failed.
    reply[45] = 5;
    reply[46] = 0x01;
    answerWith(reply);
    tick([&] { RequestCoefData(2, config::Device().StageLastTap, group, coefs, read); });
    EXPECT_EQ(group, 2);
    tick([&] { RequestCoefData(2, config::Device().StageLastTap, group, coefs, read); });
    EXPECT_EQ(coefs[5 * 256], 0);
    EXPECT_EQ(coefs[2 * 256], 0);
    EXPECT_EQ(Link().PollFailures, 1);

    // A stage outside 1..6 ends the request after the counter moved.
    CompletePendingRequest();
    Link().PendingCoefStage = 7;
    group = 4;
    EXPECT_FALSE(RequestCoefData(7, config::Device().StageLastTap, group, coefs, read));
    EXPECT_EQ(group, 5);
    Link().Connected = 0;
    EXPECT_FALSE(RequestCoefData(1, config::Device().StageLastTap, group, coefs, read));
}

TEST_F(Polls, SpectrumRequestsFollowTheTraceChoice)
{
    struct Case {
        int16_t traceSelect;
        std::vector<int> commands;
    };
    const Case cases[] = {{settings::tcBoth, {162, 161, 162, 161}},
                          {settings::tcTrace1, {161, 161, 161, 161}},
                          {settings::tcTrace2, {162, 162, 162, 162}}};
    for (const Case& c : cases) {
        LinkFixture f;
        f.connect();
        settings::Model().SpecSettings.traceSelect = c.traceSelect;
        for (int i = 0; i < 4; ++i) {
            RequestSpectrumData();
            CompletePendingRequest();
        }
        EXPECT_EQ(f.port.commands(), c.commands) << c.traceSelect;
    }

    connect();
    std::string reply = statusReply("!S2", {{45, 192}, {556, 7}}, 558);
    answerWith(reply);
    settings::Model().SpecSettings.traceSelect = settings::tcTrace2;
    settings::Model().SpecSettings.trace2Source = 5;
    settings::Model().BandwidthIndex = 2;
    tick(RequestSpectrumData);
    // Changed while the reply is on its way: the reply is still of what was asked.
    settings::Model().SpecSettings.trace2Source = 7;
    settings::Model().BandwidthIndex = 4;
    tick(RequestSpectrumData);
    EXPECT_EQ(Status().SpecTrace2Data[0], 192);
    EXPECT_EQ(Status().SpecTrace2Data[511], 7);
    EXPECT_EQ(Status().SpecTrace1Data[0], 0);
    EXPECT_EQ(Status().SpecTraceRead[1], (ReadOrigin{5, 2}));
    EXPECT_FALSE(Status().SpecTraceRead[0]) << "trace 1 never read";
}

// What a display shows of data by where it was read: drawn only from the source and bandwidth it
// shows, and a note saying why not, worded by the link.
TEST_F(Polls, DataIsShownOnlyAsReadAndTheNoteSaysWhyNot)
{
    enum class LinkNow { Answering, Silent, Offline };
    const DataNames names{"spectrum", "signal"};
    const ReadOrigin shown{4, 2};
    struct Case {
        const char* name;
        LinkNow link;
        std::optional<ReadOrigin> read;
        bool drawn;
        std::optional<std::string> note;
    };
    const Case cases[] = {
        {"as shown, answering", LinkNow::Answering, ReadOrigin{4, 2}, true, std::nullopt},
        {"as shown, silent", LinkNow::Silent, ReadOrigin{4, 2}, true, "No reply from the unit"},
        {"as shown, offline", LinkNow::Offline, ReadOrigin{4, 2}, true, "Not connected: data read earlier"},
        {"never read, answering", LinkNow::Answering, std::nullopt, false, "Waiting for the unit's spectrum"},
        {"never read, silent", LinkNow::Silent, std::nullopt, false,
         "No reply from the unit: no spectrum read from the unit"},
        {"never read, offline", LinkNow::Offline, std::nullopt, false, "Not connected: no spectrum read from the unit"},
        {"another bandwidth, answering", LinkNow::Answering, ReadOrigin{4, 1}, false, "Waiting for the unit's spectrum"},
        {"another bandwidth, offline", LinkNow::Offline, ReadOrigin{4, 1}, false,
         "Not connected: spectrum read at another bandwidth, not shown"},
        {"another source and bandwidth, offline", LinkNow::Offline, ReadOrigin{0, 3}, false,
         "Not connected: spectrum read at another bandwidth, not shown"},
        {"another source, silent", LinkNow::Silent, ReadOrigin{0, 2}, false,
         "No reply from the unit: spectrum read from another signal, not shown"},
        {"another source, offline", LinkNow::Offline, ReadOrigin{0, 2}, false,
         "Not connected: spectrum read from another signal, not shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Link().Connected = c.link == LinkNow::Offline ? 0 : -1;
        Link().NoReply = c.link == LinkNow::Silent;
        const DataAsShown look = ShowData(c.read, shown, names);
        EXPECT_EQ(look.drawn, c.drawn);
        EXPECT_EQ(look.note, c.note);
    }
}

TEST_F(Polls, AsifTraceRequestAndPeakLimits)
{
    Status().AsifTraceRange = -60;
    window.setCurrentBroadband(2);
    struct Case {
        float sent;
        float stored;
    };
    const Case cases[] = {{-12.5f, -12.5f},
                          {5000.0f, 1000.0f},
                          {std::numeric_limits<float>::quiet_NaN(), -1000.0f},
                          {std::numeric_limits<float>::infinity(), 1000.0f},
                          {-std::numeric_limits<float>::infinity(), -1000.0f}};
    for (const Case& c : cases) {
        std::string reply = withFloat(statusReply("!BS", {{49, 11}, {561, 9}}, 562), 45, c.sent);
        answerWith(reply);
        tick(RequestAsifSpectrumData);
        EXPECT_EQ(port.writes.back().bytes,
                  frameText(125, 15361));
        tick(RequestAsifSpectrumData);
        ASSERT_TRUE(Status().AsifTrace.has_value()) << c.sent;
        EXPECT_EQ(Status().AsifTrace->peak, c.stored) << c.sent;
        EXPECT_EQ(Status().AsifTrace->levels[0], 11);
        EXPECT_EQ(Status().AsifTrace->levels[512], 9);
    }
}

TEST_F(Polls, AsifTraceKeepsTheSlotAndRangeItWasAskedFor)
{
    Status().AsifTraceRange = 50;
    window.setCurrentBroadband(1);
    answerWith(withFloat(statusReply("!BS", {}, 562), 45, -20.0f));
    tick(RequestAsifSpectrumData);
    // The window switches slot and range while the reply is on its way.
    window.setCurrentBroadband(2);
    Status().AsifTraceRange = 200;
    tick(RequestAsifSpectrumData);
    ASSERT_TRUE(Status().AsifTrace.has_value());
    EXPECT_EQ(Status().AsifTrace->slot, 1);
    EXPECT_EQ(Status().AsifTrace->range, 50);
}

// The slot's filter may change (a record or clear sent, a new rate, the link closed): the kept
// trace goes, and the reply to a request asked before the change is read but not kept. A drop for
// the other slot leaves both alone.
TEST_F(Polls, ADroppedTraceStaysDroppedUntilTheNextRequest)
{
    struct Case {
        const char* name;
        int16_t dropped;  // slot told, 0: both
        bool kept;
    };
    const Case cases[] = {{"this slot", 1, false}, {"both", 0, false}, {"the other slot", 2, true}};
    Status().AsifTraceRange = 100;
    window.setCurrentBroadband(1);
    answerWith(withFloat(statusReply("!BS", {{49, 40}}, 562), 45, -20.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tick(RequestAsifSpectrumData);
        tick(RequestAsifSpectrumData);
        ASSERT_TRUE(Status().AsifTrace.has_value());
        tick(RequestAsifSpectrumData);  // asked before the change
        DropAsifTrace(c.dropped);
        EXPECT_EQ(Status().AsifTrace.has_value(), c.kept);
        tick(RequestAsifSpectrumData);
        EXPECT_EQ(Link().PendingTicks, 0);
        EXPECT_EQ(Link().PollFailures, 0) << "a whole reply, only not kept";
        EXPECT_EQ(Status().AsifTrace.has_value(), c.kept);
        // The next request brings the trace of the filter the unit runs now.
        tick(RequestAsifSpectrumData);
        tick(RequestAsifSpectrumData);
        ASSERT_TRUE(Status().AsifTrace.has_value());
        EXPECT_EQ(Status().AsifTrace->levels[0], 40);
    }
    DisconnectLorn(false);
    EXPECT_FALSE(Status().AsifTrace.has_value()) << "the link closed";
}

// The report's read: the poll's request for the slot and range asked, after the outstanding poll
// is complete; the kept trace stays as it was. Nothing without a whole reply, nothing offline.
TEST_F(Polls, AForegroundTraceReadAsksAndReadsAsThePollDoes)
{
    Status().AsifTraceRange = 50;
    window.setCurrentBroadband(1);
    answerWith(withFloat(statusReply("!BS", {{49, 11}, {561, 9}}, 562), 45, -30.0f));
    tick(RequestAsifSpectrumData);
    tick(RequestAsifSpectrumData);
    ASSERT_TRUE(Status().AsifTrace.has_value());
    tick(RequestBargraphData);  // outstanding when the read starts
    answerWith(withFloat(statusReply("!BS", {{49, 77}, {561, 66}}, 562), 45, -12.5f));
    const std::optional<AsifFilterTrace> read = ReadAsifTrace(2, 100);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(port.writes.back().bytes, frameText(125, 100 * 256 + 1));
    EXPECT_EQ(read->slot, 2);
    EXPECT_EQ(read->range, 100);
    EXPECT_EQ(read->peak, -12.5f);
    EXPECT_EQ(read->levels[0], 77);
    EXPECT_EQ(read->levels[512], 66);
    EXPECT_EQ(Link().PendingTicks, 0);
    EXPECT_EQ(Status().AsifTrace->slot, 1);
    EXPECT_EQ(Status().AsifTrace->levels[0], 11);

    // A cut reply and another request's reply are no trace.
    for (const std::string& reply : {statusReply("!BS", {}, 300), statusReply("!MG", {}, 562)}) {
        answerWith(reply);
        EXPECT_FALSE(ReadAsifTrace(1, 100).has_value());
    }
    const std::size_t writes = port.writes.size();
    DisconnectLorn(false);
    EXPECT_FALSE(ReadAsifTrace(1, 100).has_value());
    EXPECT_EQ(port.writes.size(), writes) << "nothing asked offline";
}

TEST_F(Polls, EqualiserRequest)
{
    answerWith(statusReply("!EG", {{3, 0x34}, {4, 0x12}, {5, 0xFF}, {6, 0xFF}}, 8));
    tick(RequestEQData);
    EXPECT_EQ(port.commands(), std::vector<int>{234});
    EXPECT_EQ(Link().PendingBytes, 8);
    tick(RequestEQData);
    EXPECT_EQ(Status().BlockLevelWord[9], 0x1234);
    EXPECT_EQ(Status().BlockLevelWord[10], 65535);
}

// A change of bit 9 seen by a poll that runs inside a configuration (in its warning box, or in the
// pause between recomputed stages) starts no second configuration there: the reaction waits and
// follows the first whole reply after the end.
TEST_F(Polls, Bit9ReactionWaitsForTheConfigurationUnderWay)
{
    Link().PollingEnabled = -1;
    settings::Model().BandwidthIndex = 4;
    Status().PrevStatusBit9 = 0;
    answerWith(statusReply("!MG", {{16, 0x02}}));
    int runs = 0;
    setConfigureDevice([&](bool) { ++runs; });
    {
        const ConfigurationUnderWay underWay;
        exchange();
        EXPECT_EQ(Status().StatusBit9, -1);
        EXPECT_EQ(runs, 0);
        EXPECT_TRUE(Link().Bit9ReactionDue);
        exchange();
        EXPECT_EQ(runs, 0);
    }
    exchange();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Link().Bit9ReactionDue);
    exchange();
    EXPECT_EQ(runs, 1);
}

// A reaction deferred by a configuration under way belongs to its link. Once that link is gone
// (the polls lose it, Disconnect, a Connect that reopens it), the next Connect's own full
// configuration is the only one; a change of bit 9 on the new link still gets its reaction.
TEST_F(Polls, DeferredBit9ReactionEndsWithItsLink)
{
    struct Case {
        const char* name;
        std::function<void()> lose;
    };
    const Case cases[] = {
        {"lost by the polls", [this] { loseByThePolls(); }},
        {"Disconnect", [] { DisconnectLorn(true); }},
        {"Connect over the open link", [] { InitComPort(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Link() = {};
        Status() = {};
        connect();
        Link().PollingEnabled = -1;
        settings::Model().BandwidthIndex = 4;
        answerWith(statusReply("!MG", {{16, 0x02}}));
        int runs = 0;
        setConfigureDevice([&](bool) { ++runs; });
        {
            const ConfigurationUnderWay underWay;
            exchange();
        }
        ASSERT_TRUE(Link().Bit9ReactionDue);

        c.lose();
        ASSERT_TRUE(InitComPort(true));
        exchange();
        exchange();
        EXPECT_EQ(runs, 0);
        EXPECT_FALSE(Link().Bit9ReactionDue);

        // Bit 9 falls on the new link: one reaction.
        answerWith(statusReply("!MG"));
        exchange();
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(Polls, Bit9ReactionRunsAfterTheWholeReply)
{
    struct Case {
        int16_t polling;
        int16_t bandwidth;
        int16_t previous;
        int runs;
    };
    const Case cases[] = {{-1, 4, 0, 1}, {-1, 3, 0, 0}, {0, 4, 0, 0}, {-1, 4, -1, 0}};
    for (const Case& c : cases) {
        LinkFixture f;
        f.connect();
        Link().PollingEnabled = c.polling;
        settings::Model().BandwidthIndex = c.bandwidth;
        Status().PrevStatusBit9 = c.previous;
        config::Device().StageLastTap[1] = 8191;
        // The first request of a stage asks for its group 0.
        std::string reply = statusReply("!CV", {{16, 0x02}, {45, 0}, {46, 0x40}}, 815);
        f.port.onWrite = [&](FakePort& p, const std::string&) { p.arrive(1, reply); };
        int runs = 0;
        setConfigureDevice([&](bool adaptiveFit) {
            ++runs;
            EXPECT_TRUE(adaptiveFit);
            EXPECT_EQ(Status().CoefBuffer[0], 0x400000) << "the reply is stored first";
            EXPECT_EQ(Link().PendingTicks, 0);
        });
        int16_t group = 0;
        for (int i = 0; i < 2; ++i) {
            f.port.now += 5;
            RequestCoefData(1, config::Device().StageLastTap, group, Status().CoefBuffer, Status().CoefRead);
        }
        EXPECT_EQ(runs, c.runs) << c.polling << " " << c.bandwidth << " " << c.previous;
        EXPECT_EQ(Status().PrevStatusBit9, -1);
        EXPECT_FALSE(Link().Bit9ReactionDue);
    }
}
