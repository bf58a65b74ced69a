// Frames, the reply wait, the handshake and the connection against a scripted port and clock.
#include "fake_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

using namespace device;
using namespace linktest;

namespace linktest {
// Builds a reply of `size` bytes that are all zero except a tag at the front and each (offset,
// value) pair written over it. For example, the pairs {15, 0x00}, {16, 0x02}, {17, 0x34} and {18,
// 0x12} become UnitStatusWord 0x200 and UnitStatusWord2 0x1234 in the connection tests, so each
// status word is read low byte first.
std::string statusReply(const char* tag, const std::vector<std::pair<int, int>>& bytes, std::size_t size)
{
    std::string r(size, '\0');
    // A three-character tag overwrites bytes 0 to 2 and leaves the length at `size`. A longer tag
    // would make the reply longer.
    r.replace(0, 3, tag);
    for (auto [at, value] : bytes)
        r[static_cast<std::size_t>(at)] = static_cast<char>(value);
    return r;
}
} // namespace linktest

namespace {

// Formats bytes as upper-case two-digit hex separated by single spaces, so a whole frame compares
// against one literal such as "3F 4D 50 E8 00 00 18".
std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Iterating as unsigned char keeps bytes of 0x80 and above from going negative, so `c >> 4`
    // always indexes 0 to 15.
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        // The high nibble comes first, then the low one: 0xE8 gives "E8".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Copies any byte container with begin() and end() into a std::string, so frames and packets can
// be compared and sliced as text.
template <class A>
std::string str(const A& a)
{
    return std::string(a.begin(), a.end());
}

// Joins gtest's Test with LinkFixture, so TEST_F bodies use its port, window, messages and
// connect() directly.
class Handshake : public ::testing::Test, public LinkFixture {};

} // namespace

// Each expected command frame is "?MP", the command's low byte, the value low byte first, then a
// checksum byte. The checksum makes bytes 3 to 6 sum to 0 modulo 256. For 90 and 0x12345: 5A + 45
// + 23 = C2, so the checksum is 100 - C2 = 3E.
TEST(Frames, CommandFramesAndPacketsCarryTheirChecksums)
{
    struct Case {
        int16_t command;
        int32_t value;
        const char* bytes;
    };
    // The value -1 sends FF FF. The command 300 (0x12C) sends only 2C, so its checksum becomes D4.
    const Case cases[] = {
        {232, 0, "3F 4D 50 E8 00 00 18"},
        {85, 0x7FFF, "3F 4D 50 55 FF 7F 2D"},
        {300, 0, "3F 4D 50 2C 00 00 D4"},        // only the low 8 bits of the command
        {90, 0x12345, "3F 4D 50 5A 45 23 3E"},   // only the low 16 bits of the value
        {20, -1, "3F 4D 50 14 FF FF EE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex(str(BuildCommandFrame(c.command, c.value))), c.bytes) << c.command;

    // The packet carries the 48 data bytes at offsets 4 to 51, after "?LP" and the packet number
    // 200 (0xC8) at offset 3.
    uint8_t data[48];
    for (int i = 0; i < 48; ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    DataPacket p = BuildDataPacket(data, 200);
    EXPECT_EQ(str(p).substr(0, 4), std::string("?LP\xC8", 4));
    EXPECT_EQ(p[4], 0);
    EXPECT_EQ(p[51], static_cast<uint8_t>(47 * 7));
    // Sums bytes 3 to 52, which are the number, the 48 data bytes and the checksum. The checksum
    // must bring that sum to 0 modulo 256.
    unsigned sum = 0;
    for (int i = 3; i < 53; ++i)
        sum += p[static_cast<std::size_t>(i)];
    EXPECT_EQ(sum % 256, 0u);
}

TEST(Frames, RetryMarkersBaudTablesAndTexts)
{
    // Building each string with length 3 keeps embedded NULs and cuts "xRTx" to "xRT". The cases
    // show that "RT", "!T" or "!R" anywhere in the three bytes counts as a marker, while "TR!"
    // does not.
    for (const char* t : {"!RT", "xRTx", "!T\0", "\0!R"})
        EXPECT_TRUE(ContainsRetryMarker(std::string(t, 3))) << t;
    for (const char* t : {"!OK", "TR!", "!MG"})
        EXPECT_FALSE(ContainsRetryMarker(t)) << t;
    // Indices 0 to 4 map to their own rate and allowance. Out-of-range indices such as 7 and -1
    // get 115200 and 45.
    const int16_t allowances[] = {135, 50, 45, 45, 45, 45, 45};
    const char* texts[] = {"9600", "14400", "19200", "38400", "115200", "115200", "115200"};
    const int16_t indices[] = {0, 1, 2, 3, 4, 7, -1};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(BaudTimeAllowance(indices[i]), allowances[i]);
        EXPECT_EQ(BaudRateText(indices[i]), texts[i]);
    }
}

// ReplyWait(count, limit) returns once `count` bytes are queued, or once `limit` passes with no
// new byte. Each arriving byte restarts that limit. The arrive() times count from the current
// clock.
TEST_F(Handshake, ReplyWaitRestartsItsSilenceLimitWithEveryByte)
{
    connect();
    // One byte every 40 hundredths: each comes before the 45-hundredth limit runs out.
    port.arrive(40, "!");
    port.arrive(80, "O");
    port.arrive(120, "K");
    uint32_t start = port.now;
    EXPECT_EQ(ReplyWait(3, 45), 0);
    EXPECT_EQ(port.now - start, 120u) << "ends when the third byte is queued";

    // Each case empties the queue first, so bytes left over from the case before do not count
    // toward its wait.
    port.FlushComm(7, 1);
    port.arrive(40, "!");
    start = port.now;
    // One byte arrives at 40, and the wait ends when the 45-hundredth silence expires after it: 40
    // + 45 = 85.
    ReplyWait(3, 45);
    EXPECT_EQ(port.now - start, 85u) << "ends 45 after the last byte";

    port.FlushComm(7, 1);
    // With the error bits set and no bytes arriving, the wait runs its full 20 and returns those
    // bits.
    port.errorBits = 0x10;
    start = port.now;
    EXPECT_EQ(ReplyWait(3, 20), 0x10);
    EXPECT_EQ(port.now - start, 20u);
}

TEST_F(Handshake, IssueCommandAcceptsOkAndRetriesOnceTheLineIsQuiet)
{
    connect();
    int answered = 0;
    // The first two frames are refused with "!RT" and the third gets "!OK". Each answer comes 2
    // hundredths after its write.
    port.onWrite = [&](FakePort& p, const std::string&) { p.arrive(2, ++answered < 3 ? "!RT" : "!OK"); };
    EXPECT_TRUE(IssueCommand(20, 5, 2)) << "the third try was acknowledged";
    EXPECT_EQ(port.writes.size(), 3u);
    EXPECT_NE(window.statusIconTag(), "1") << "only the link's confirmation lights the icon";
    // No marker pause for commands: each resend waits only for a quiet line (45 at 115200).
    EXPECT_GE(port.writes[2].at - port.writes[0].at, 2u * 45);
    EXPECT_LT(port.writes[2].at - port.writes[0].at, 2u * 45 + 10);
    // The link uses -1 for true, so the refused tries leave it connected.
    EXPECT_EQ(Link().Connected, -1);

    port.writes.clear();
    EXPECT_TRUE(IssueCommand(cmdLinkConfirm, 0, 2));
    EXPECT_EQ(window.statusIconTag(), "1");
    EXPECT_TRUE(messages.empty());
}

// connect(0) uses baud index 0, whose allowance is 135. After five unanswered tries the link drops
// once and shows one message.
TEST_F(Handshake, FiveFailedTriesDropTheLinkWithTheMessage)
{
    connect(0);
    window.setStatusIconTag("1");
    uint32_t start = port.now;
    EXPECT_FALSE(IssueCommand(85, 1, 2));
    EXPECT_EQ(port.writes.size(), 5u);
    EXPECT_EQ(Link().Connected, 0);
    EXPECT_EQ(port.closes, 1);
    ASSERT_EQ(port.states.size(), 1u);
    EXPECT_EQ(port.states[0].Flags, 0x0081) << "DTR off before closing";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].prompt, "Communications have failed with Brimvale on port COM1 while issuing Command #85.  "
                                  "Please check all settings and connections, then attempt reconnect.");
    EXPECT_EQ(messages[0].title, "Brimvale Communications Failure");
    EXPECT_EQ(messages[0].style, common::vbExclamation);
    EXPECT_EQ(window.statusIconTag(), "2");
    EXPECT_TRUE(window.connectMenuEnabled());
    EXPECT_FALSE(window.disconnectMenuEnabled());
    // Five silences of 200 + 135, and a quiet wait of 135 before each resend.
    EXPECT_GE(port.now - start, 5u * 335 + 4 * 135);
    EXPECT_LE(port.now - start, 5u * 335 + 4 * 135 + 20);

    messages.clear();
    // Once Connected is 0, IssueCommand returns false at once, with no write and no second
    // message.
    EXPECT_FALSE(IssueCommand(85, 1, 2));
    EXPECT_EQ(port.writes.size(), 5u) << "nothing is sent while the link is down";
    EXPECT_TRUE(messages.empty());
}

// At 115200 the silence limit is 200 + 45 = 245, so the first answer arrives 5 after it. The quiet
// wait of 45 that follows catches it and discards it.
TEST_F(Handshake, LateOkNeverAcknowledgesTheNextTry)
{
    connect();
    int frames = 0;
    // The first frame's answer comes just after the silence limit (245); the second is refused.
    port.onWrite = [&](FakePort& p, const std::string&) {
        // Every later frame is refused, so all five tries fail and the link drops.
        if (++frames == 1)
            p.arrive(250, "!OK");
        else
            p.arrive(2, "!RT");
    };
    IssueCommand(20, 1, 2);
    // Without the quiet wait the late "!OK" would have been read as the second try's answer.
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(Link().Connected, 0);
}

TEST_F(Handshake, DataPacketsHonourRetryMarkers)
{
    connect();
    int frames = 0;
    // Only the first packet gets a retry marker. The second gets "!OK", so two writes succeed.
    port.onWrite = [&](FakePort& p, const std::string&) { p.arrive(1, ++frames == 1 ? "!R\0" : "!OK"); };
    uint8_t data[48] = {1, 2, 3};
    EXPECT_TRUE(SendDataPacket(data, 300, 5, true));
    ASSERT_EQ(port.writes.size(), 2u);
    // Byte 3 holds the packet number. Here 300 is sent as 255.
    EXPECT_EQ(static_cast<uint8_t>(port.writes[0].bytes[3]), 255) << "the number is clamped to 0..255";
    EXPECT_GE(port.writes[1].at - port.writes[0].at, 250u) << "a marker gives a pause";

    port.writes.clear();
    port.onWrite = nullptr;
    messages.clear();
    // With no answer at all, the call is given 2 and makes two writes. It then drops the link and
    // sets the icon to "2", but posts no message.
    EXPECT_FALSE(SendDataPacket(data, 3, 2, false));
    EXPECT_EQ(port.writes.size(), 2u);
    EXPECT_EQ(Link().Connected, 0);
    EXPECT_TRUE(messages.empty()) << "the caller decides what to show";
    EXPECT_EQ(window.statusIconTag(), "2");
}

// The pending request is still waiting when its reply arrives at 30. CompletePendingRequest keeps
// the clock running to 1030 or later, then empties the queue and clears the pending tick, byte and
// failure counters.
TEST_F(Handshake, CompletePendingRequestWaitsThenPurges)
{
    connect();
    Link().PendingTicks = 5;
    Link().PendingBytes = 46;
    Link().PollFailures = 9;
    port.arrive(30, statusReply("!MG"));
    CompletePendingRequest();
    EXPECT_GE(port.now, 1030u);
    EXPECT_EQ(port.queued(), 0u);
    EXPECT_EQ(Link().PendingTicks, 0);
    EXPECT_EQ(Link().PendingBytes, 0);
    EXPECT_EQ(Link().PollFailures, 0);
}

// Connects on COM3 at baud index 3 and checks the port state that was sent. The status reply's
// bytes 15 to 18 give 0x200, which has bit 9 set, and 0x1234. The zero level bytes reset
// InputLevelLeft from 99 to 0.
TEST_F(Handshake, InitComPortConnectsAndReadsTheStatus)
{
    settings::Model().ComPort = 3;
    settings::Model().BaudIndex = 3;
    port.onWrite = [](FakePort& p, const std::string&) { p.arrive(5, statusReply("!MG", {{15, 0x00}, {16, 0x02}, {17, 0x34}, {18, 0x12}})); };
    Status().InputLevelLeft = 99;
    EXPECT_TRUE(InitComPort(true));
    ASSERT_EQ(port.opened.size(), 1u);
    EXPECT_EQ(port.opened[0], "COM3");
    EXPECT_EQ(port.queueSizes, (std::vector<int>{4096, 4096}));
    ASSERT_EQ(port.states.size(), 1u);
    EXPECT_EQ(port.states[0].BaudRate, 0x9600);
    EXPECT_EQ(port.states[0].Id, 7);
    EXPECT_EQ(port.states[0].ByteSize, 8);
    EXPECT_EQ(port.states[0].Flags, 0x0001);
    EXPECT_EQ(port.states[0].CtsTimeOut, 2000);
    EXPECT_EQ(port.states[0].XonLim, 10);
    EXPECT_EQ(Link().BaudAllowance, 45);
    EXPECT_EQ(Status().InputLevelLeft, 0);
    EXPECT_EQ(Status().UnitStatusWord, 0x200);
    EXPECT_EQ(Status().StatusBit9, -1);
    EXPECT_EQ(Status().PrevStatusBit9, -1);
    EXPECT_EQ(Status().UnitStatusWord2, 0x1234);
    EXPECT_EQ(window.statusIconTag(), "1");
    EXPECT_FALSE(window.connectMenuEnabled());
    EXPECT_TRUE(window.disconnectMenuEnabled());
    EXPECT_TRUE(window.pollTimerEnabled());
    EXPECT_EQ(Link().PollingEnabled, -1);
    EXPECT_EQ(window.hides, 1);
    EXPECT_TRUE(messages.empty());

    // Connecting again closes the port first (DTR off).
    EXPECT_TRUE(InitComPort(false));
    EXPECT_EQ(port.closes, 1);
    EXPECT_EQ(port.states[1].Flags, 0x0081);
    EXPECT_EQ(Link().PollingEnabled, 0);
    EXPECT_FALSE(window.pollTimerEnabled());

    // DisconnectLorn(False) leaves menus and tag alone.
    DisconnectLorn(false);
    EXPECT_EQ(Link().Connected, 0);
    EXPECT_EQ(window.statusIconTag(), "1");
}

// Each case fails a different stage of InitComPort: the port does not open, its state is refused,
// or the unit stays silent. Every failure shows exactly one message, sets the icon to "2" and
// re-enables the connect menu.
TEST_F(Handshake, InitComPortFailures)
{
    struct Case {
        const char* name;
        int16_t openResult;
        int16_t stateResult;
        bool unitAnswers;
        const char* prompt;
        const char* title;
    };
    const Case cases[] = {
        {"no port", -10, 0, true,
         "COM1 is either invalid or unavailable. Please select another port for the Brimvale\nDevice ",
         "Invalid/Unavailable for Local Brimvale Connection"},
        {"state refused", 7, -1, true, "Unable to configure COM1.  Please select another port.", "Unable to Configure COM Port"},
        {"silent unit", 7, 0, false,
         "Brimvale not present on port COM1.  Please check all settings and connections, then attempt reconnect.",
         "Brimvale Not Present"},
    };
    for (const Case& c : cases) {
        // A new LinkFixture for each case gives a fresh port, window and message list.
        LinkFixture f;
        f.port.openResult = c.openResult;
        f.port.stateResult = c.stateResult;
        // EACCES makes the open failure's prompt end with ": Permission denied".
        f.port.openError = EACCES;
        if (c.unitAnswers)
            f.port.onWrite = [](FakePort& p, const std::string&) { p.arrive(5, statusReply("!MG")); };
        settings::Model().BaudIndex = 7;
        const uint32_t start = f.port.now;
        EXPECT_FALSE(InitComPort(true)) << c.name;
        EXPECT_EQ(Link().Connected, 0) << c.name;
        ASSERT_EQ(f.messages.size(), 1u) << c.name;
        if (c.openResult < 0) {
            // The second line names the device the ports file gives (by default /dev/ttyS0) and why.
            const std::string& prompt = f.messages[0].prompt;
            EXPECT_EQ(prompt.substr(0, std::string(c.prompt).size()), c.prompt);
            const std::string why = ": Permission denied";
            // std::min keeps substr's start in range when the prompt is shorter than the expected
            // ending.
            EXPECT_EQ(prompt.substr(prompt.size() - std::min(prompt.size(), why.size())), why) << prompt;
        } else {
            EXPECT_EQ(f.messages[0].prompt, c.prompt);
        }
        EXPECT_EQ(f.messages[0].title, c.title);
        EXPECT_EQ(f.window.statusIconTag(), "2") << c.name;
        EXPECT_TRUE(f.window.connectMenuEnabled()) << c.name;
        EXPECT_FALSE(f.window.disconnectMenuEnabled()) << c.name;
        if (!c.unitAnswers) {
            EXPECT_EQ(settings::Model().BaudIndex, 4) << "an unknown baud index becomes 115200";
            EXPECT_EQ(f.port.states[0].BaudRate, 0xF000);
            EXPECT_EQ(f.port.commands(), std::vector<int>(5, 232));
            // Five silent tries of 2 x 45 + 200, with a quiet wait of 45 between them.
            EXPECT_NEAR(static_cast<double>(f.port.now - start), 5 * 290 + 4 * 45, 20);
            EXPECT_TRUE(f.window.pollTimerEnabled()) << "the poll timer runs with the link down";
        }
    }
}

// At connection, as in the polls, a status frame counts only with all 46 bytes: a short one
// would read its missing status words as 0. Each short reply spends a try.
TEST_F(Handshake, InitialStatusCountsOnlyAWholeFrame)
{
    struct Case {
        std::size_t firstReply;  // bytes of the reply to the first request
        bool allShort;           // every reply that short
        bool connected;
        std::size_t requests;
    };
    const Case cases[] = {
        {3, false, true, 2}, {16, false, true, 2}, {45, false, true, 2}, {46, false, true, 1},
        {3, true, false, 5}, {45, true, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstReply) + (c.allShort ? " every time" : " first"));
        LinkFixture f;
        const std::string whole = statusReply("!MG", {{15, 0x00}, {16, 0x02}, {17, 0x34}, {18, 0x12}});
        int requests = 0;
        // The first request, or every request when allShort is set, gets only the first firstReply
        // bytes of the 46-byte frame.
        f.port.onWrite = [&](FakePort& p, const std::string&) {
            ++requests;
            p.arrive(5, requests == 1 || c.allShort ? whole.substr(0, c.firstReply) : whole);
        };
        EXPECT_EQ(InitComPort(true), c.connected);
        // One short reply costs one extra 232 request. Short replies every time use all five
        // requests and end in "Brimvale Not Present".
        EXPECT_EQ(f.port.commands(), std::vector<int>(c.requests, 232));
        if (c.connected) {
            EXPECT_TRUE(f.messages.empty());
            EXPECT_EQ(Status().StatusBit9, -1);
            EXPECT_EQ(Status().UnitStatusWord2, 0x1234);
        } else {
            ASSERT_EQ(f.messages.size(), 1u);
            EXPECT_EQ(f.messages[0].title, "Brimvale Not Present");
            EXPECT_EQ(Status().UnitStatusWord, 0);
        }
    }
}

// The six digits after "!VER" split in two. The first three give the boot version and the last
// three the firmware: "104413" gives boot 1.04 and firmware 4.13.
TEST_F(Handshake, RequestVersionWantsSixDigits)
{
    struct Case {
        std::string reply;
        bool ok;
        double firmware, boot;
    };
    // A non-digit, fewer than six digits, or a wrong tag each fail after five writes. The outputs
    // are left as they were and the link stays up.
    const Case cases[] = {
        {"!VER104413", true, 4.13, 1.04},
        {"!VER105414", true, 4.14, 1.05},
        {"!VER10441x", false, 0, 0},
        {"!VER1044", false, 0, 0},
        {"!MG0000000", false, 0, 0},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        f.connect();
        f.port.onWrite = [&](FakePort& p, const std::string&) { p.arrive(3, c.reply); };
        double firmware = -1, boot = -1;
        EXPECT_EQ(RequestVersion(firmware, boot), c.ok) << c.reply;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(firmware, c.firmware);
            EXPECT_DOUBLE_EQ(boot, c.boot);
            EXPECT_EQ(f.port.writes.size(), 1u);
        } else {
            EXPECT_EQ(firmware, -1) << "outputs untouched";
            EXPECT_EQ(f.port.writes.size(), 5u);
            ASSERT_EQ(f.messages.size(), 1u);
            EXPECT_EQ(f.messages[0].title, "Brimvale Firmware Unreliable");
            EXPECT_EQ(f.messages[0].prompt.rfind("Brimvale present but failed to respond to version request on port COM1.  "
                                                 "The Brimvale firmware may be corrupted.  Please contact JVX at ",
                                                 0),
                      0u);
            EXPECT_EQ(Link().Connected, -1) << "the link stays up";
        }
    }
    // The Handshake fixture's own port was never connected here, so RequestVersion fails with no
    // write and no message.
    double firmware = -1, boot = -1;
    EXPECT_FALSE(RequestVersion(firmware, boot)) << "not connected";
    EXPECT_TRUE(port.writes.empty());
    EXPECT_TRUE(messages.empty());
}
