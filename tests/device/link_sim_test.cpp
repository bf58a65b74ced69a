// The link through the support library against the simulated unit on a pseudo-terminal, with
// the unit pacing the wire at the rate the program set. Where a fault makes the link wait out its
// time-outs, its clock runs faster than real time; the poll tick runs at its real 50 ms.
#include "fake_port.h"

#include "common/app_paths.h"
#include "config/device_state.h"
#include "support/test_support.h"
#include "unitsim/simulated_unit.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace device;
using namespace linktest;
using namespace std::chrono_literals;
using unitsim::Fault;
using unitsim::FaultKind;

namespace {

// The library's port with a clock that runs `speed` times faster than real time.
class FastClockPort : public LibraryLinkPort {
public:
    explicit FastClockPort(int speed) : speed_(speed) {}
    uint32_t Clock() override
    {
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
        return static_cast<uint32_t>(us * speed_ / 10000);
    }
    void Nap() override { std::this_thread::sleep_for(200us); }

private:
    int speed_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

Fault fault(FaultKind kind, int times = 1, int command = -1, std::string text = {}, int length = 0,
            std::chrono::milliseconds delay = 0ms)
{
    Fault f;
    f.kind = kind;
    f.times = times;
    f.command = command;
    f.text = std::move(text);
    f.length = length;
    f.delay = delay;
    return f;
}

// How much faster than real time the link's clock runs in a test that waits for its time-outs:
// its shortest limit (2.45 s) becomes about 0.3 s. Other tests keep the real clock, so that a
// loaded machine never turns a slow answer into a missing one.
constexpr int ClockSpeed = 8;

class SimLink : public ::testing::TestWithParam<int16_t> {
protected:
    explicit SimLink(int speed = 1) : port(speed), fixture(&port)
    {
        testsupport::writeFile(common::programDataDir() / "ports", "COM1=" + unit.portPath() + "\n");
        settings::Model().ComPort = 1;
        settings::Model().BaudIndex = GetParam();
        unit.setWirePacing(true);
        unit.setLatency(1ms);
    }
    ~SimLink() override { DisconnectLorn(false); }

    int baud() const { return GetParam() == 0 ? 9600 : 115200; }
    void connect() { ASSERT_TRUE(InitComPort(true)); }

    // Poll ticks of 50 ms until the request sent by the first one has been settled. Each tick
    // comes once the unit has put on the line all it sends for the request, bytes behind the
    // reply included, as a unit's answer is whole long before the next tick: a loaded machine
    // may hold the unit's thread between the reply and what follows it.
    template <class F>
    void pollOnce(F request)
    {
        request();
        ASSERT_NE(Link().PendingTicks, 0);
        for (int i = 0; i < 400 && Link().PendingTicks != 0; ++i) {
            std::this_thread::sleep_for(50ms);
            ASSERT_TRUE(unit.waitIdle(10s));
            request();
        }
        ASSERT_EQ(Link().PendingTicks, 0);
    }

    unitsim::SimulatedUnit unit;
    FastClockPort port;
    LinkFixture fixture;
};

std::vector<int> commandsIn(const unitsim::SimulatedUnit& unit)
{
    std::vector<int> out;
    for (const auto& e : unit.trace())
        if (e.kind == unitsim::TraceEntry::Kind::Command)
            out.push_back(e.command);
    return out;
}

} // namespace

TEST_P(SimLink, ConnectsReadsTheVersionAndReopensWithPolling)
{
    unit.setVersion("104413");
    unitsim::UnitStatus s;
    s.statusWord = 0x0200;
    s.statusWord2 = 0x0080;
    unit.setStatus(s);
    ASSERT_TRUE(InitComPort(false));
    EXPECT_EQ(unit.baudRate(), baud());
    EXPECT_EQ(Status().StatusBit9, -1);
    EXPECT_EQ(Status().UnitStatusWord2, 0x80);
    double firmware = 0, boot = 0;
    ASSERT_TRUE(RequestVersion(firmware, boot));
    EXPECT_DOUBLE_EQ(firmware, 4.13);
    EXPECT_DOUBLE_EQ(boot, 1.04);
    ASSERT_TRUE(InitComPort(true));
    EXPECT_EQ(commandsIn(unit), (std::vector<int>{232, 130, 232}));
    EXPECT_EQ(fixture.window.statusIconTag(), "1");
    EXPECT_TRUE(fixture.window.pollTimerEnabled());
    EXPECT_EQ(Link().PollingEnabled, -1);
    EXPECT_TRUE(fixture.messages.empty());
    DisconnectLorn(true);
    EXPECT_EQ(fixture.window.statusIconTag(), "2");
}

TEST_P(SimLink, CommandsAndPacketsAreAcknowledged)
{
    connect();
    IssueCommand(85, 0x7FFF, 2);
    EXPECT_EQ(unit.lastValue(85), 0x7FFF);
    uint8_t data[48];
    for (int i = 0; i < 48; ++i)
        data[i] = static_cast<uint8_t>(200 + i);
    EXPECT_TRUE(SendDataPacket(data, 5, 5, true));
    auto staged = unit.staged(5);
    EXPECT_TRUE(std::equal(staged.begin(), staged.end(), data));
    EXPECT_EQ(unit.commandCount(85), 1);
    EXPECT_EQ(Link().Connected, -1);
    EXPECT_TRUE(fixture.messages.empty());
}

TEST_P(SimLink, EachPollKindIsCollected)
{
    unitsim::UnitStatus s;
    s.levels = {20675, 0x8123, 3, 4, 1000, 2000};
    s.statusWord = 0x0005;
    s.statusWord2 = 0xC000;
    for (int b = 0; b < 10; ++b) {
        s.blockLevel[static_cast<std::size_t>(b)] = static_cast<uint16_t>(0x1100 + b);
        s.blockFlags[static_cast<std::size_t>(b)] = static_cast<uint8_t>(0xF0 | b);
    }
    unit.setStatus(s);
    std::array<uint8_t, 512> spectrum{};
    for (int i = 0; i < 512; ++i)
        spectrum[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    unit.setSpectrum(1, spectrum);
    std::array<uint8_t, 513> asif{};
    asif[512] = 77;
    unit.setAsifTrace(-20.5f, asif);
    std::vector<int32_t> coefs(1024);
    for (int i = 0; i < 1024; ++i)
        coefs[static_cast<std::size_t>(i)] = (i - 512) * 1000;
    unit.setCoefficients(3, coefs);
    connect();

    pollOnce(RequestBargraphData);
    const StatusData& st = Status();
    EXPECT_EQ(st.InputLevelLeft, 20675);
    EXPECT_EQ(st.InputLevelRight, 0x0123);
    EXPECT_EQ(st.OutputLevelRight, 2000);
    EXPECT_EQ(st.UnitStatusWord, 5);
    EXPECT_EQ(st.UnitStatusWord2, 0xC000);
    EXPECT_EQ(st.BlockLevelWord[1], 0x1100);
    EXPECT_EQ(st.BlockLevelWord[8], 0x1107);
    EXPECT_EQ(st.BlockFlags[1], 0);
    EXPECT_EQ(st.BlockFlags[10], 9);

    pollOnce(RequestEQData);
    EXPECT_EQ(st.BlockLevelWord[9], 0x1108);
    EXPECT_EQ(st.BlockLevelWord[10], 0x1109);

    settings::Model().SpecSettings.traceSelect = settings::tcTrace1;
    pollOnce(RequestSpectrumData);
    EXPECT_EQ(st.SpecTrace1Data[200], 200);
    EXPECT_EQ(st.SpecTrace1Data[511], 255);

    fixture.window.setCurrentBroadband(2);
    pollOnce(RequestAsifSpectrumData);
    ASSERT_TRUE(st.AsifTrace.has_value());
    EXPECT_EQ(st.AsifTrace->peak, -20.5f);
    EXPECT_EQ(st.AsifTrace->levels[512], 77);
    EXPECT_EQ(unit.lastValue(125), 1);

    settings::Model().ChannelConfig = settings::cmMono;
    config::Device().StageLastTap[3] = 1023;
    int16_t group = 0;
    for (int g = 0; g < 4; ++g)
        pollOnce([&] { RequestCoefData(3, config::Device().StageLastTap, group, Status().CoefBuffer, Status().CoefRead); });
    for (int i = 0; i < 1024; i += 97)
        EXPECT_EQ(Status().CoefBuffer[i], (i - 512) * 1000) << i;
    EXPECT_EQ(Link().PollFailures, 0);
    EXPECT_TRUE(fixture.messages.empty());
}

TEST_P(SimLink, StatusBit9TogglingRunsTheFullConfiguration)
{
    connect();
    settings::Model().BandwidthIndex = 4;
    int runs = 0;
    setConfigureDevice([&](bool adaptiveFit) {
        EXPECT_TRUE(adaptiveFit);
        ++runs;
    });
    unit.setToggleBit9(true);
    for (int i = 0; i < 3; ++i)
        pollOnce(RequestBargraphData);
    EXPECT_EQ(runs, 3);
    unit.setToggleBit9(false);
    pollOnce(RequestBargraphData);
    EXPECT_EQ(runs, 3);
}

TEST_P(SimLink, UnplugDropsTheLink)
{
    connect();
    RequestBargraphData();
    unit.unplug();
    std::this_thread::sleep_for(50ms);
    RequestBargraphData();
    EXPECT_EQ(Link().Connected, 0);
    ASSERT_EQ(fixture.messages.size(), 1u);
    EXPECT_EQ(fixture.messages[0].title, "Brimvale Connection Lost");
    EXPECT_EQ(fixture.window.statusIconTag(), "2");
}

TEST_P(SimLink, UnplugDuringACommandFailsQuickly)
{
    connect();
    unit.unplug();
    auto start = std::chrono::steady_clock::now();
    IssueCommand(20, 1, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(Link().Connected, 0);
    ASSERT_EQ(fixture.messages.size(), 1u);
    EXPECT_EQ(fixture.messages[0].title, "Brimvale Communications Failure");
}

INSTANTIATE_TEST_SUITE_P(Rates, SimLink, ::testing::Values(int16_t{0}, int16_t{4}),
                         [](const auto& info) { return info.param == 0 ? "At9600" : "At115200"; });

// ---- fault knobs ----

namespace {
// Faults make the link wait out its time-outs and pauses: on a clock eight times faster.
class SimFaults : public SimLink {
protected:
    SimFaults() : SimLink(ClockSpeed) {}
};
} // namespace

TEST_P(SimFaults, FiveFailuresDropTheLink)
{
    connect();
    unit.injectFault(fault(FaultKind::Silence, -1));
    IssueCommand(20, 1, 2);
    EXPECT_EQ(unit.commandCount(20), 5);
    EXPECT_EQ(Link().Connected, 0);
    ASSERT_EQ(fixture.messages.size(), 1u);
    EXPECT_EQ(fixture.messages[0].title, "Brimvale Communications Failure");
    EXPECT_EQ(fixture.messages[0].prompt,
              "Communications have failed with Brimvale on port COM1 while issuing Command #20.  Please check all "
              "settings and connections, then attempt reconnect.");
    EXPECT_EQ(fixture.window.statusIconTag(), "2");
}

TEST_P(SimFaults, RetryMarkersAreHonoured)
{
    connect();
    unit.injectFault(fault(FaultKind::RetryMarker, 1, unitsim::kPacket, "!R"));
    uint8_t data[48] = {9};
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(SendDataPacket(data, 0, 5, true));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 250 * 10ms / ClockSpeed) << "the marker pause";
    int packets = 0;
    for (const auto& e : unit.trace())
        packets += e.kind == unitsim::TraceEntry::Kind::Packet;
    EXPECT_EQ(packets, 2);
    EXPECT_EQ(Link().Connected, -1);
}

TEST_P(SimFaults, AcknowledgementFaults)
{
    struct Case {
        const char* name;
        Fault fault;
        int frames;  // frames the unit saw for the command
    };
    const Case cases[] = {
        {"dropped ack", fault(FaultKind::Silence, 1, 20), 2},
        {"corrupt ack", fault(FaultKind::Corrupt, 1, 20), 2},
        {"garbage before the ack", fault(FaultKind::GarbageBefore, 1, 20, "#"), 2},
        {"garbage after the ack", fault(FaultKind::GarbageAfter, 1, 20, "garbage"), 1},
        {"truncated ack", fault(FaultKind::Truncate, 1, 20, "", 2), 2},
        {"retry marker (not honoured by commands)", fault(FaultKind::RetryMarker, 2, 20), 3},
    };
    connect();
    for (const Case& c : cases) {
        unit.clearTrace();
        unit.injectFault(c.fault);
        const int before = unit.commandCount(20);
        IssueCommand(20, 1, 2);
        EXPECT_EQ(unit.commandCount(20) - before, c.frames) << c.name;
        EXPECT_EQ(Link().Connected, -1) << c.name;
        // Bytes left over may cost the next command a try; the one after gets its own answer.
        IssueCommand(21, 2, 2);
        const int before22 = unit.commandCount(22);
        IssueCommand(22, 3, 2);
        EXPECT_EQ(unit.commandCount(22) - before22, 1) << c.name;
        EXPECT_EQ(Link().Connected, -1) << c.name;
    }
    EXPECT_TRUE(fixture.messages.empty());
}

TEST_P(SimFaults, RetryMarkerAtConnection)
{
    unit.injectFault(fault(FaultKind::RetryMarker, 1, 232, "RT"));
    connect();
    EXPECT_EQ(commandsIn(unit), (std::vector<int>{232, 232}));
    EXPECT_TRUE(fixture.messages.empty());
}

TEST_P(SimFaults, SilentUnitAtConnection)
{
    unit.injectFault(fault(FaultKind::Silence, -1));
    EXPECT_FALSE(InitComPort(true));
    EXPECT_EQ(unit.commandCount(232), 5);
    ASSERT_EQ(fixture.messages.size(), 1u);
    EXPECT_EQ(fixture.messages[0].title, "Brimvale Not Present");
    EXPECT_TRUE(fixture.window.pollTimerEnabled());
    EXPECT_EQ(fixture.window.statusIconTag(), "2");
}

TEST_P(SimFaults, PollReplyFaults)
{
    struct Case {
        const char* name;
        Fault fault;
        int failures;
    };
    const Case cases[] = {
        {"garbage before", fault(FaultKind::GarbageBefore, 1, 232, "xyz"), 1},
        {"garbage after", fault(FaultKind::GarbageAfter, 1, 232, "xyz"), 0},
        {"wrong tag", fault(FaultKind::WrongTag, 1, 232, "!CV"), 1},
        {"truncated", fault(FaultKind::Truncate, 1, 232, "", 20), 1},
        {"late beyond the request's time", fault(FaultKind::Silence, 1, 232), 1},
    };
    connect();
    for (const Case& c : cases) {
        Link().PollFailures = 0;
        unit.injectFault(c.fault);
        pollOnce(RequestBargraphData);
        EXPECT_EQ(Link().PollFailures, c.failures) << c.name;
        EXPECT_EQ(Link().Connected, -1) << c.name;
        pollOnce(RequestBargraphData);
        EXPECT_EQ(Link().PollFailures, 0) << c.name << ": the next reply is good";
    }
}

TEST_P(SimFaults, DataFaults)
{
    connect();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        unit.setFloatFault(bad);
        pollOnce(RequestAsifSpectrumData);
        ASSERT_TRUE(Status().AsifTrace.has_value());
        EXPECT_EQ(Status().AsifTrace->peak, std::isnan(bad) ? -1000.0f : 1000.0f);
        EXPECT_EQ(Link().PollFailures, 0);
    }
    unit.setFloatFault(std::nullopt);

    config::Device().StageLastTap[1] = 8191;
    unit.setCoefficients(1, std::vector<int32_t>(8192, 5));
    unit.setCoefGroupOverride(9);
    int16_t group = 0;
    pollOnce([&] { RequestCoefData(1, config::Device().StageLastTap, group, Status().CoefBuffer, Status().CoefRead); });
    EXPECT_EQ(group, 0) << "a stage's first request asks for its group 0";
    EXPECT_EQ(Status().CoefBuffer[0], 0);
    EXPECT_EQ(Status().CoefBuffer[9 * 256], 0);
    EXPECT_EQ(Link().PollFailures, 1);
    unit.setCoefGroupOverride(std::nullopt);
    pollOnce([&] { RequestCoefData(1, config::Device().StageLastTap, group, Status().CoefBuffer, Status().CoefRead); });
    EXPECT_EQ(Status().CoefBuffer[256], 5);
}

INSTANTIATE_TEST_SUITE_P(Rates, SimFaults, ::testing::Values(int16_t{0}, int16_t{4}),
                         [](const auto& info) { return info.param == 0 ? "At9600" : "At115200"; });

namespace {
// A late acknowledgement needs a clock close enough to real time that the unit's delay lands
// between the silence limit and the quiet wait that follows it.
class SimLateAck : public SimLink {
protected:
    SimLateAck() : SimLink(2) {}
};
} // namespace

TEST_P(SimLateAck, LateAckIsPurgedAndNeverAcknowledgesTheResend)
{
    connect();
    unit.setWirePacing(false);
    // Silence limit 200 + A hundredths, quiet wait A: the late answer comes half an allowance
    // after the limit (the clock runs twice as fast as real time).
    const int allowance = BaudTimeAllowance(GetParam());
    const auto delay = std::chrono::milliseconds((200 + allowance + allowance / 2) * 10 / 2);
    unit.injectFault(fault(FaultKind::Late, 1, 20, "", 0, delay));
    Fault corrupt = fault(FaultKind::Corrupt, 1, 20);
    corrupt.after = 1;
    unit.injectFault(corrupt);
    IssueCommand(20, 1, 2);
    // Try 1: late "!OK", purged. Try 2: corrupt. Try 3: accepted.
    EXPECT_EQ(unit.commandCount(20), 3);
    EXPECT_EQ(Link().Connected, -1);
}

INSTANTIATE_TEST_SUITE_P(Rates, SimLateAck, ::testing::Values(int16_t{0}, int16_t{4}),
                         [](const auto& info) { return info.param == 0 ? "At9600" : "At115200"; });
