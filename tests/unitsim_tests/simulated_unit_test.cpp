// The simulated unit against a plain POSIX client on its pseudo-terminal.
#include "unitsim/pty_line.h"
#include "unitsim/simulated_unit.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <thread>
#include <poll.h>
#include <unistd.h>

using namespace unitsim;
using namespace std::chrono_literals;

namespace {

std::string commandFrame(int cmd, int value)
{
    std::string f = "?MP";
    f += static_cast<char>(cmd & 0xFF);
    f += static_cast<char>(value & 0xFF);
    f += static_cast<char>((value >> 8) & 0xFF);
    unsigned sum = static_cast<uint8_t>(f[3]) + static_cast<uint8_t>(f[4]) + static_cast<uint8_t>(f[5]);
    f += static_cast<char>((256 - sum % 256) % 256);
    return f;
}

std::string dataPacket(int number, const std::array<uint8_t, 48>& data)
{
    std::string f = "?LP";
    f += static_cast<char>(number);
    f.append(reinterpret_cast<const char*>(data.data()), 48);
    unsigned sum = 0;
    for (std::size_t i = 3; i < f.size(); ++i)
        sum += static_cast<uint8_t>(f[i]);
    f += static_cast<char>((256 - sum % 256) % 256);
    return f;
}

class Client {
public:
    Client(const std::string& path, int baud)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0)
            setRawLine(fd_, baud);
    }
    ~Client()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    void send(const std::string& bytes) { ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // Reads until n bytes came or the line was quiet for `quiet` (generous by default: the unit's
    // thread may be slow to answer on a loaded machine, and a read that gets its bytes ends at once).
    std::string read(std::size_t n, std::chrono::milliseconds quiet = 3000ms)
    {
        std::string got;
        char buf[1024];
        while (got.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0 || !(p.revents & POLLIN))
                break;
            ssize_t r = ::read(fd_, buf, std::min<std::size_t>(sizeof buf, n - got.size()));
            if (r <= 0)
                break;
            got.append(buf, static_cast<std::size_t>(r));
        }
        return got;
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

uint16_t word(const std::string& s, std::size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

Fault fault(FaultKind kind, int times = 1, int after = 0, int command = -1, std::string text = {}, int length = 0,
            std::chrono::milliseconds delay = 0ms)
{
    Fault f;
    f.kind = kind;
    f.times = times;
    f.after = after;
    f.command = command;
    f.text = std::move(text);
    f.length = length;
    f.delay = delay;
    return f;
}

} // namespace

TEST(SimulatedUnit, ReadsBackTheProgramsRateAndSurvivesReopen)
{
    SimulatedUnit unit;
    for (int baud : {9600, 14400, 38400, 115200}) {
        Client c(unit.portPath(), baud);
        ASSERT_TRUE(c.ok());
        EXPECT_EQ(unit.baudRate(), baud);
        c.send(commandFrame(85, 0x7FFF));
        EXPECT_EQ(c.read(3), "!OK") << baud;
    }
    EXPECT_EQ(unit.lastValue(85), 0x7FFF);
    EXPECT_EQ(unit.commandCount(85), 4);
}

TEST(SimulatedUnit, AnswersFramesAndRecordsThem)
{
    SimulatedUnit unit;
    Client c(unit.portPath(), 115200);
    EXPECT_EQ(commandFrame(232, 0), std::string("\x3F\x4D\x50\xE8\x00\x00\x18", 7));
    c.send(commandFrame(20, 0x1234));
    EXPECT_EQ(c.read(3), "!OK");
    std::string bad = commandFrame(20, 5);
    bad[6] = static_cast<char>(bad[6] + 1);
    c.send(bad);
    EXPECT_EQ(c.read(3), "!RT");
    std::array<uint8_t, 48> data{};
    data[0] = 7;
    std::string pk = dataPacket(3, data);
    pk[52] = static_cast<char>(pk[52] ^ 1);
    c.send(pk);
    EXPECT_EQ(c.read(3), "!RT");
    EXPECT_EQ(unit.staged(3)[0], 0) << "a bad packet is not staged";
    c.send("xyz" + dataPacket(3, data));
    EXPECT_EQ(c.read(3), "!OK");
    EXPECT_EQ(unit.staged(3)[0], 7);
    ASSERT_TRUE(unit.waitIdle(10s));

    auto t = unit.trace();
    ASSERT_GE(t.size(), 9u);
    EXPECT_EQ(t[0].kind, TraceEntry::Kind::Command);
    EXPECT_EQ(t[0].command, 20);
    EXPECT_EQ(t[0].value, 0x1234);
    EXPECT_EQ(t[1].dir, TraceEntry::Dir::Out);
    EXPECT_EQ(t[1].bytes, "!OK");
    EXPECT_LE(t[0].time, t[1].time);
    EXPECT_FALSE(t[2].checksumOk);
    EXPECT_EQ(t[4].kind, TraceEntry::Kind::Packet);
    EXPECT_FALSE(t[4].checksumOk);
    EXPECT_EQ(t[6].kind, TraceEntry::Kind::Garbage);
    EXPECT_EQ(t[6].bytes, "xyz");
    EXPECT_EQ(t[7].packet, 3);
    EXPECT_EQ(unit.lastValue(20), 0x1234) << "a frame with a bad checksum is not taken";
}

TEST(SimulatedUnit, CommitsCopyFromTheStagingArea)
{
    SimulatedUnit unit;
    Client c(unit.portPath(), 115200);
    // 64 packets of 16 coefficients: coefficient i = i - 512 (negative values included).
    for (int p = 0; p < 64; ++p) {
        std::array<uint8_t, 48> d{};
        for (int i = 0; i < 16; ++i) {
            uint32_t v = static_cast<uint32_t>(16 * p + i - 512) & 0xFFFFFF;
            d[3 * i] = static_cast<uint8_t>(v >> 16);
            d[3 * i + 1] = static_cast<uint8_t>(v >> 8);
            d[3 * i + 2] = static_cast<uint8_t>(v);
        }
        c.send(dataPacket(p, d));
        ASSERT_EQ(c.read(3), "!OK");
    }
    for (int block : {3, 4})
        for (int g = 0; g < 4; ++g) {
            c.send(commandFrame(90, (block - 1) * 4096 + g));
            ASSERT_EQ(c.read(3), "!OK");
        }
    for (int block : {3, 4}) {
        auto coefs = unit.coefficients(block);
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(coefs[static_cast<std::size_t>(i)], i - 512) << block << " " << i;
        EXPECT_EQ(coefs[1024], 0);
    }
    // Packet 5 into bytes 240..287 of slot 2; packets 0 and 1 as the synthesis block of block 9.
    c.send(commandFrame(102, 4096 + 5));
    EXPECT_EQ(c.read(3), "!OK");
    c.send(commandFrame(192, 8 * 4096 + 9));
    EXPECT_EQ(c.read(3), "!OK");
    auto rec = unit.record(2);
    auto pk5 = unit.staged(5);
    EXPECT_TRUE(std::equal(pk5.begin(), pk5.end(), rec.begin() + 240));
    EXPECT_EQ(unit.record(1)[240], 0);
    auto syn = unit.synthesis(9);
    EXPECT_TRUE(syn.set);
    EXPECT_EQ(syn.code, 9);
    auto pk1 = unit.staged(1);
    EXPECT_TRUE(std::equal(pk1.begin(), pk1.end(), syn.bytes.begin() + 48));

    // Read back: "!CV" of block 4 group 2, and "!BBD" of slot 2 block 5.
    c.send(commandFrame(91, 3 * 4096 + 2));
    std::string cv = c.read(815);
    ASSERT_EQ(cv.size(), 815u);
    EXPECT_EQ(cv.substr(0, 3), "!CV");
    EXPECT_EQ(cv[45], 2);
    int32_t first = (static_cast<uint8_t>(cv[46]) << 16) | (static_cast<uint8_t>(cv[47]) << 8) | static_cast<uint8_t>(cv[48]);
    EXPECT_EQ(first, 512 - 512);
    c.send(commandFrame(124, 4096 + 5));
    std::string bbd = c.read(53);
    ASSERT_EQ(bbd.size(), 53u);
    EXPECT_EQ(bbd.substr(0, 4), "!BBD");
    EXPECT_TRUE(std::equal(pk5.begin(), pk5.end(), reinterpret_cast<const uint8_t*>(bbd.data()) + 4));
}

// 113 empties the adapted solutions of the slots it names and nothing else of their records; a
// read-back (124) then gives the emptied solution.
TEST(SimulatedUnit, BroadbandClearEmptiesTheNamedSolutions)
{
    SimulatedUnit unit;
    Client c(unit.portPath(), 115200);
    const std::vector<uint8_t> ones(SimulatedUnit::kRecordBytes, 0x5A);
    struct Case {
        int value;
        bool slot1Cleared, slot2Cleared;
    };
    for (const Case& k : {Case{0, false, false}, Case{2, false, true}, Case{1, true, false}, Case{255, true, true}}) {
        SCOPED_TRACE(k.value);
        unit.setRecordBytes(1, 0, ones);
        unit.setRecordBytes(2, 0, ones);
        c.send(commandFrame(113, k.value));
        ASSERT_EQ(c.read(3), "!OK");
        for (int slot : {1, 2}) {
            const bool cleared = slot == 1 ? k.slot1Cleared : k.slot2Cleared;
            std::vector<uint8_t> want = ones;
            if (cleared)
                std::fill(want.begin() + 2112, want.begin() + 2112 + 2048, 0);
            EXPECT_EQ(unit.record(slot), want) << "slot " << slot;
        }
    }
    // Block 44 is the solution's first 48 bytes; block 43 still holds the shaping curve's end.
    c.send(commandFrame(124, 44));
    const std::string solution = c.read(53);
    ASSERT_EQ(solution.size(), 53u);
    EXPECT_EQ(solution.substr(4, 48), std::string(48, '\0'));
    c.send(commandFrame(124, 43));
    const std::string curve = c.read(53);
    ASSERT_EQ(curve.size(), 53u);
    EXPECT_EQ(curve.substr(4, 48), std::string(48, '\x5A'));
}

namespace {

// Sends each frame and waits for its "!OK".
void configure(Client& c, const std::vector<std::pair<int, int>>& commands)
{
    for (const auto& [cmd, value] : commands) {
        c.send(commandFrame(cmd, value));
        ASSERT_EQ(c.read(3), "!OK") << cmd;
    }
}

std::vector<uint8_t> adaptOnBytes(int32_t on)
{
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &on, 4);
    return b;
}

// Blocks 1..6 as a configuration pass leaves them:
//   1 adapting, 256 taps (code 63, U 4);
//   2 frozen (rate 0), 304 taps;
//   3 adapting rate and mode, but its bit is off in 88;
//   4 FIR (mode 1) with a rate left from earlier;
//   5 adapting, a short filter of 100 taps (code 99, short code 3);
//   6 adapting on two DSP stages, 2048 taps (code 255, E 1 in 87: U 8).
const std::vector<std::pair<int, int>> kPass = {
    {51, 63 * 256 + 75}, {52, 75 * 256 + 63}, {53, 99 * 256 + 255}, {87, 1},
    {56, 500}, {57, 0}, {58, 500}, {59, 500}, {60, 3 * 2048 + 500}, {61, 2047},
    {85, (0 << 12) | (0 << 9) | (0 << 6) | (1 << 3) | 0}, {86, 0x0000},
    {88, 0x80 | 0x40 | 0x10 | 0x08 | 0x04},
};

} // namespace

// The unit learns where the last frames say a block adapts, over the length they set, and an
// ASIF whose record adapts; it says what it changed, and values differ by block, slot and call.
TEST(SimulatedUnit, LearnsWhereItRunsAdapting)
{
    SimulatedUnit unit;
    Client c(unit.portPath(), 115200);
    unit.setCoefficients(2, std::vector<int32_t>(8192, 11));
    unit.setCoefficients(4, std::vector<int32_t>(8192, 12));
    EXPECT_EQ(unit.learn(1, {1, 2}).blocks, std::vector<int>{}) << "no length, no mode yet";
    configure(c, kPass);
    unit.setRecordBytes(1, 16, adaptOnBytes(1));
    unit.setRecordBytes(2, 16, adaptOnBytes(0));
    EXPECT_EQ(unit.blockLength(1), 256);
    EXPECT_EQ(unit.blockLength(2), 304);
    EXPECT_EQ(unit.blockLength(5), 100);
    EXPECT_EQ(unit.blockLength(6), 2048);

    const Learned first = unit.learn(7, {1, 2});
    EXPECT_EQ(first.blocks, (std::vector<int>{1, 5, 6}));
    EXPECT_EQ(first.asif, std::vector<int>{1}) << "slot 2 does not adapt";
    struct Case {
        int block;
        int length;  // 0: untouched
        int32_t before;
    };
    for (const Case& k : {Case{1, 256, 0}, Case{2, 0, 11}, Case{3, 0, 0}, Case{4, 0, 12}, Case{5, 100, 0},
                          Case{6, 2048, 0}}) {
        SCOPED_TRACE(k.block);
        const std::vector<int32_t> v = unit.coefficients(k.block);
        EXPECT_EQ(std::count(v.begin(), v.begin() + k.length, 0), 0) << "new values, none 0";
        EXPECT_EQ(std::count(v.begin() + k.length, v.end(), k.before), 8192 - k.length) << "the rest as it was";
        EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](int32_t x) { return x >= -0x800000 && x < 0x800000; }));
    }
    const std::vector<int32_t> block1 = unit.coefficients(1);
    const std::vector<int32_t> block5 = unit.coefficients(5);
    EXPECT_NE(std::vector<int32_t>(block1.begin(), block1.begin() + 100), std::vector<int32_t>(block5.begin(), block5.begin() + 100));
    EXPECT_TRUE(std::any_of(block1.begin(), block1.begin() + 256, [](int32_t x) { return x < 0; }));
    std::vector<float> solution(512);
    std::memcpy(solution.data(), unit.record(1).data() + 2112, 2048);
    EXPECT_TRUE(std::all_of(solution.begin(), solution.end(), [](float x) { return x > 0.0f && x <= 1.0f; }));
    const std::vector<uint8_t> record2 = unit.record(2);
    EXPECT_EQ(std::vector<uint8_t>(record2.begin() + 2112, record2.begin() + 4160), std::vector<uint8_t>(2048, 0));

    // Slot 2's record adapting now, but the test names only slot 1 an ASIF.
    unit.setRecordBytes(2, 16, adaptOnBytes(1));
    const Learned second = unit.learn(7, {1});
    EXPECT_EQ(second.blocks, (std::vector<int>{1, 5, 6}));
    EXPECT_EQ(second.asif, std::vector<int>{1});
    EXPECT_NE(unit.coefficients(1), block1) << "another call, other values";
    std::vector<float> again(512);
    std::memcpy(again.data(), unit.record(1).data() + 2112, 2048);
    EXPECT_NE(again, solution);

    // The same seed on another unit gives the same values in the same order of calls (the
    // first call, which found nothing to learn, counts too).
    SimulatedUnit twin;
    Client t(twin.portPath(), 115200);
    twin.learn(1, {});
    configure(t, kPass);
    twin.setRecordBytes(1, 16, adaptOnBytes(1));
    twin.learn(7, {1, 2});
    EXPECT_EQ(twin.coefficients(1), block1);
    EXPECT_EQ(twin.coefficients(5), block5);

    // Frozen by its rate, switched off by 85, or by 88: nothing more.
    configure(c, {{56, 0}, {85, 0x7FFF}, {88, 0}});
    EXPECT_EQ(unit.learn(7, {1}).blocks, std::vector<int>{});
    unit.setSwitchedOff(true);
    EXPECT_EQ(unit.learn(7, {1}).asif, std::vector<int>{}) << "a unit switched off learns nothing";
}

// Switched off, the unit takes frames off the line without acting on them or answering; on
// again, it acts as before. Silence, by contrast, loses only the reply.
TEST(SimulatedUnit, SwitchedOffDropsFramesBeforeTheyAct)
{
    SimulatedUnit unit;
    Client c(unit.portPath(), 115200);
    const std::vector<int32_t> filter(8192, 77);
    unit.setCoefficients(1, filter);
    unit.setSwitchedOff(true);
    EXPECT_TRUE(unit.switchedOff());
    c.send(commandFrame(89, 255));
    c.send(commandFrame(232, 0).substr(0, 4)); // half a frame as the power goes
    EXPECT_EQ(c.read(3, 300ms), "");
    ASSERT_TRUE(unit.waitFor([&] { return unit.droppedBytes() == 11; }, 10s));
    EXPECT_EQ(unit.coefficients(1), filter);
    EXPECT_EQ(unit.traceSize(), 0u);
    EXPECT_EQ(unit.commandCount(89), 0);

    unit.setSwitchedOff(false);
    c.send(commandFrame(130, 0));
    EXPECT_EQ(c.read(10), "!VER105414") << "the half frame before is gone";
    c.send(commandFrame(89, 128));
    EXPECT_EQ(c.read(3), "!OK");
    EXPECT_EQ(unit.coefficients(1), std::vector<int32_t>(8192, 0));

    unit.setCoefficients(1, filter);
    unit.injectFault(silentForever());
    c.send(commandFrame(89, 128));
    EXPECT_EQ(c.read(3, 300ms), "");
    ASSERT_TRUE(unit.waitIdle(10s));
    EXPECT_EQ(unit.coefficients(1), std::vector<int32_t>(8192, 0)) << "a silent unit still acts";
}

TEST(SimulatedUnit, RequestsCarryTheStatusFrame)
{
    SimulatedUnit unit;
    UnitStatus s;
    s.levels = {20675, 0xFFFF, 3, 4, 5, 6};
    s.statusWord = 0x0201;
    s.statusWord2 = 0x8004;
    for (int b = 0; b < 10; ++b) {
        s.blockLevel[static_cast<std::size_t>(b)] = static_cast<uint16_t>(1000 + b);
        s.blockFlags[static_cast<std::size_t>(b)] = static_cast<uint8_t>(b + 1);
    }
    unit.setStatus(s);
    unit.setVersion("104413");
    std::array<uint8_t, 512> spectrum{};
    spectrum[0] = 192;
    spectrum[511] = 7;
    unit.setSpectrum(2, spectrum);
    std::array<uint8_t, 513> trace{};
    trace[512] = 9;
    unit.setAsifTrace(-12.5f, trace);
    Client c(unit.portPath(), 115200);

    c.send(commandFrame(232, 0));
    std::string mg = c.read(46);
    ASSERT_EQ(mg.size(), 46u);
    EXPECT_EQ(mg.substr(0, 3), "!MG");
    EXPECT_EQ(word(mg, 3), 20675);
    EXPECT_EQ(word(mg, 5), 0xFFFF);
    EXPECT_EQ(word(mg, 13), 6);
    EXPECT_EQ(word(mg, 15), 0x0201);
    EXPECT_EQ(word(mg, 17), 0x8004);
    EXPECT_EQ(word(mg, 19), 1000);
    EXPECT_EQ(word(mg, 33), 1007);
    EXPECT_EQ(mg[35], 2) << "block 2's flags come first";
    EXPECT_EQ(mg[36], 1);
    EXPECT_EQ(mg[43], 10);
    EXPECT_EQ(mg[44], 9);

    c.send(commandFrame(234, 0));
    std::string eg = c.read(8);
    ASSERT_EQ(eg.size(), 8u);
    EXPECT_EQ(eg.substr(0, 3), "!EG");
    EXPECT_EQ(word(eg, 3), 1008);
    EXPECT_EQ(word(eg, 5), 1009);

    c.send(commandFrame(130, 0));
    EXPECT_EQ(c.read(10), "!VER104413");

    c.send(commandFrame(162, 0));
    std::string s2 = c.read(558);
    ASSERT_EQ(s2.size(), 558u);
    EXPECT_EQ(s2.substr(0, 3), "!S2");
    EXPECT_EQ(static_cast<uint8_t>(s2[45]), 192);
    EXPECT_EQ(s2[556], 7);
    EXPECT_EQ(word(s2, 15), 0x0201);

    c.send(commandFrame(125, 15361));
    std::string bs = c.read(600, 200ms);
    ASSERT_EQ(bs.size(), 562u) << "no spare byte after the ASIF trace";
    EXPECT_EQ(bs.substr(0, 3), "!BS");
    float peak;
    std::memcpy(&peak, bs.data() + 45, 4);
    EXPECT_EQ(peak, -12.5f);
    EXPECT_EQ(bs[561], 9);
    EXPECT_EQ(unit.lastValue(125), 15361);
}

TEST(SimulatedUnit, FaultKnobsChangeTheReplies)
{
    struct Case {
        const char* name;
        Fault fault;
        std::vector<std::string> replies; // to three "!OK" commands in a row
    };
    const Case cases[] = {
        {"silence once", fault(FaultKind::Silence), {"", "!OK", "!OK"}},
        {"silence always", fault(FaultKind::Silence, -1), {"", "", ""}},
        {"second dropped", fault(FaultKind::Silence, 1, 1), {"!OK", "", "!OK"}},
        {"corrupt", fault(FaultKind::Corrupt), {"!oK", "!OK", "!OK"}},
        {"corrupt text", fault(FaultKind::Corrupt, 1, 0, -1, "OK!"), {"OK!", "!OK", "!OK"}},
        {"retry marker", fault(FaultKind::RetryMarker, 2), {"!RT", "!RT", "!OK"}},
        {"marker text", fault(FaultKind::RetryMarker, 1, 0, -1, "RT"), {"RT", "!OK", "!OK"}},
        {"garbage before", fault(FaultKind::GarbageBefore, 1, 0, -1, "zz"), {"zz!OK", "!OK", "!OK"}},
        {"garbage after", fault(FaultKind::GarbageAfter, 1, 0, -1, "zz"), {"!OKzz", "!OK", "!OK"}},
        {"truncated", fault(FaultKind::Truncate, 1, 0, -1, "", 2), {"!O", "!OK", "!OK"}},
        {"wrong tag", fault(FaultKind::WrongTag), {"!ZZ", "!OK", "!OK"}},
        {"other command only", fault(FaultKind::Silence, -1, 0, 99), {"!OK", "!OK", "!OK"}},
    };
    for (const Case& k : cases) {
        SimulatedUnit unit;
        Client c(unit.portPath(), 115200);
        unit.injectFault(k.fault);
        for (std::size_t i = 0; i < 3; ++i) {
            c.send(commandFrame(10, static_cast<int>(i)));
            const std::string& want = k.replies[i];
            std::string got = want.empty() ? c.read(1, 100ms) : c.read(want.size(), 1000ms);
            got += c.read(1, 20ms);
            EXPECT_EQ(got, want) << k.name << " reply " << i;
        }
        // A silent reply gives nothing to wait on: give the unit's thread time to count the frame.
        const auto deadline = Clock::now() + 2s;
        while (unit.commandCount(10) < 3 && Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        EXPECT_EQ(unit.commandCount(10), 3) << k.name;
    }
}

TEST(SimulatedUnit, HeldReplyWaitsForItsReleaseAndKeepsTheLaterOnesBehindIt)
{
    SimulatedUnit unit;
    Client c(unit.portPath(), 115200);
    unit.injectFault(fault(FaultKind::Held, 1, 0, 10));
    EXPECT_FALSE(unit.releaseHeld());
    c.send(commandFrame(10, 0));
    c.send(commandFrame(11, 0));
    ASSERT_TRUE(unit.waitFor([&] { return unit.commandCount(11) == 1; }, 2000ms));
    EXPECT_TRUE(unit.holding());
    EXPECT_EQ(c.read(1, 100ms), "");
    EXPECT_TRUE(unit.releaseHeld());
    EXPECT_EQ(c.read(6), "!OK!OK");
    EXPECT_FALSE(unit.holding());
    // Once only: the next reply to the same command goes at once.
    c.send(commandFrame(10, 1));
    EXPECT_EQ(c.read(3), "!OK");
}

TEST(SimulatedUnit, DataFaultsAndLateReplies)
{
    SimulatedUnit unit;
    Client c(unit.portPath(), 115200);
    unit.setFloatFault(std::numeric_limits<float>::quiet_NaN());
    c.send(commandFrame(125, 0));
    std::string bs = c.read(562);
    float peak;
    std::memcpy(&peak, bs.data() + 45, 4);
    EXPECT_TRUE(std::isnan(peak));
    unit.setFloatFault(-std::numeric_limits<float>::infinity());
    c.send(commandFrame(124, 3));
    std::string bbd = c.read(53);
    std::memcpy(&peak, bbd.data() + 4 + 44, 4);
    EXPECT_EQ(peak, -std::numeric_limits<float>::infinity());

    unit.setCoefGroupOverride(5);
    c.send(commandFrame(91, 1));
    std::string cv = c.read(815);
    EXPECT_EQ(cv[45], 5);

    unit.setToggleBit9(true);
    c.send(commandFrame(232, 0));
    std::string a = c.read(46);
    c.send(commandFrame(232, 0));
    std::string b = c.read(46);
    EXPECT_EQ(word(a, 15) ^ word(b, 15), 0x200);

    unit.clearFaults();
    unit.injectFault(fault(FaultKind::Late, 1, 0, -1, "", 0, 200ms));
    c.send(commandFrame(10, 0));
    EXPECT_EQ(c.read(3, 100ms), "") << "nothing within 100 ms";
    EXPECT_EQ(c.read(3), "!OK");
}

TEST(SimulatedUnit, PacesTheWireAtTheProgramsRate)
{
    SimulatedUnit unit;
    unit.setWirePacing(true);
    unit.setLatency(2ms);
    Client c(unit.portPath(), 9600);
    auto start = Clock::now();
    c.send(commandFrame(232, 0));
    std::string mg = c.read(46);
    auto elapsed = Clock::now() - start;
    ASSERT_EQ(mg.size(), 46u);
    // 53 bytes of 10 bits at 9600 baud plus the latency: at least 57 ms.
    EXPECT_GE(elapsed, 57ms);
    EXPECT_LT(elapsed, 1000ms) << "paced far too slowly (loose: the machine may be loaded)";
    ASSERT_TRUE(unit.waitIdle(10s));
    auto t = unit.trace();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_GE(t[1].time - t[0].time, 2ms + std::chrono::microseconds(46 * 1041));
}

TEST(SimulatedUnit, UnplugTakesTheDeviceAway)
{
    SimulatedUnit unit;
    Client c(unit.portPath(), 115200);
    c.send(commandFrame(10, 0));
    EXPECT_EQ(c.read(3), "!OK");
    unit.unplug();
    EXPECT_TRUE(unit.unplugged());
    char buf[8];
    pollfd p{c.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 500), 1);
    EXPECT_TRUE(p.revents & (POLLHUP | POLLERR));
    EXPECT_LE(::read(c.fd(), buf, sizeof buf), 0);
}

TEST(SimulatedUnit, PartialFrameIsDroppedAfterAGap)
{
    SimulatedUnit unit;
    Client c(unit.portPath(), 115200);
    std::string f = commandFrame(10, 1);
    c.send(f.substr(0, 4));
    // The gap counts from when the unit took the bytes off the line, not from when they were written.
    ASSERT_TRUE(unit.waitFor([&] { return unit.bytesIn() >= 4; }, 5s));
    std::this_thread::sleep_for(150ms);
    c.send(commandFrame(11, 2));
    EXPECT_EQ(c.read(3), "!OK");
    EXPECT_FALSE(unit.lastValue(10).has_value());
    EXPECT_EQ(unit.lastValue(11), 2);
}

// Serving on its own, the unit keeps only its most recent frames: more exchanges than it keeps
// leave the newest ones, in order, and a reader that follows the trace by position still gets
// every new entry once. Without a limit (the tests' fixture) it keeps everything.
TEST(SimulatedUnit, KeepsABoundedTraceWhenServingOnItsOwn)
{
    struct Case {
        std::size_t kept;     // 0: no limit
        int exchanges;        // a frame in and its reply out each
        std::size_t entries;  // what the trace then holds
    };
    const Case cases[] = {{64, 150, 64}, {64, 20, 40}, {0, 150, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        SimulatedUnit unit;
        unit.keepRecentTrace(c.kept);
        Client client(unit.portPath(), 115200);
        std::size_t next = 0;
        std::vector<TraceEntry> followed;
        for (int i = 1; i <= c.exchanges; ++i) {
            client.send(commandFrame(20, i));
            ASSERT_EQ(client.read(3), "!OK") << i;
            ASSERT_TRUE(unit.waitIdle(10s));
            if (i % 10 == 0)  // a reader that looks now and then, as the --trace printing does
                for (TraceEntry& e : unit.traceFrom(next))
                    followed.push_back(std::move(e));
        }
        for (TraceEntry& e : unit.traceFrom(next))
            followed.push_back(std::move(e));
        EXPECT_EQ(next, static_cast<std::size_t>(2 * c.exchanges));
        ASSERT_EQ(followed.size(), static_cast<std::size_t>(2 * c.exchanges));
        for (std::size_t i = 0; i < followed.size(); i += 2)
            ASSERT_EQ(followed[i].value, static_cast<int>(i / 2 + 1)) << i;
        const std::vector<TraceEntry> t = unit.trace();
        ASSERT_EQ(t.size(), c.entries);
        EXPECT_EQ(unit.traceSize(), c.entries);
        // The oldest kept is the frame of exchange n - entries / 2 + 1; the newest is the last reply.
        EXPECT_EQ(t.front().dir, TraceEntry::Dir::In);
        EXPECT_EQ(t.front().value, c.exchanges - static_cast<int>(c.entries / 2) + 1);
        EXPECT_EQ(t.back().dir, TraceEntry::Dir::Out);
        EXPECT_EQ(t.back().bytes, "!OK");
        EXPECT_EQ(unit.traceFrom(next).size(), 0u);
        // A reader left behind gets what is still kept.
        std::size_t fromStart = 0;
        EXPECT_EQ(unit.traceFrom(fromStart).size(), c.entries);
    }
}
