// The clamp, the raw copies and unpacking a coefficient group from the port.
#include "device/support_binding.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using supportlib::Bytes;

TEST(MinMax, ClampsTestingTheLowBoundFirst)
{
    struct Case {
        std::int16_t value, low, high, expected;
    };
    // With low above high the order shows: 5 in [10, 0] is below low and gets 10 with high never
    // checked, while 12 in [10, 1] is not below low and is cut to 1.
    const Case cases[] = {
        {700, 29, 600, 600}, {-5, 0, 10, 0},   {5, 10, 0, 10},  {12, 10, 1, 1},
        {7, 0, 10, 7},       {0, 0, 0, 0},     {-32768, -32768, 32767, -32768},
        {32767, -32768, 32767, 32767},         {-1, 0, -5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(device::MinMax(c.value, c.low, c.high), c.expected) << c.value << " " << c.low << " " << c.high;
}

TEST(CopyDataToBytes, CopiesForwardByteByByteAndNothingForNoCount)
{
    std::string to = "abcdef";
    device::CopyDataToBytes(to.data() + 1, "XYZ", 3);
    EXPECT_EQ(to, "aXYZef");
    device::CopyDataToBytes(to.data(), "QQ", 0);
    // A zero or negative count copies nothing.
    device::CopyDataToBytes(to.data(), "QQ", -1);
    EXPECT_EQ(to, "aXYZef");
    // Over an overlap the leading byte repeats, as a forward copy does.
    std::string smear = "ABCDEF";
    // Each byte read is the one just written one place earlier: A goes to index 1, is read back
    // and goes to 2, and so on four times, leaving F.
    device::CopyDataToBytes(smear.data() + 1, smear.data(), 4);
    EXPECT_EQ(smear, "AAAAAF");
}

TEST(CopyData, CopiesAtOffsetsAsThroughATemporary)
{
    std::string to = "..........";
    const std::string from = "0123456789";
    // The order is destination, its offset, source, its offset, count: four bytes from from[5]
    // land at to[2].
    device::CopyData(to.data(), 2, from.data(), 5, 4);
    EXPECT_EQ(to, "..5678....");

    std::string up = "ABCDEFGH";
    // Moving "ABCDE" up by two gives ABABCDEH, the result of reading the whole source first, not
    // the smear a forward byte copy would leave.
    device::CopyData(up.data(), 2, up.data(), 0, 5);
    EXPECT_EQ(up, "ABABCDEH");
    std::string down = "ABCDEFGH";
    // Downward, positions 0 to 4 get CDEFG and FGH stays.
    device::CopyData(down.data(), 0, down.data(), 2, 5);
    EXPECT_EQ(down, "CDEFGFGH");

    // A float out of four received bytes.
    const float value = -12.5f;
    unsigned char packet[8] = {};
    std::memcpy(packet + 3, &value, 4);
    float got = 0;
    // Offset 3 is not aligned for a float; the byte copy still rebuilds the exact bit pattern, so
    // the comparison is exact.
    device::CopyData(&got, 0, packet, 3, 4);
    EXPECT_EQ(got, value);
}

namespace {

class DownloadCoefs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library opens the terminal side of a pseudo-terminal pair as its port; the test
        // plays the device by writing to the other side.
        id = device::OpenComm(pty.terminalPath().c_str(), 4096, 4096);
        ASSERT_GE(id, 0);
        // Every element starts as the sentinel, so any element the download writes shows up.
        coefs.assign(support::coefArraySize, sentinel);
    }
    void TearDown() override { device::CloseComm(id); }

    void sendAndWait(const Bytes& bytes)
    {
        pty.send(bytes);
        // Blocks until all sent bytes wait in the library's input, so DownloadCoefs never runs
        // before the reply has fully arrived.
        ASSERT_EQ(supportlib::waitForInput(id, int(bytes.size())), int(bytes.size()));
    }

    static constexpr std::int32_t sentinel = 0x5A5A5A5A;
    supportlib::PtyPair pty;
    std::int16_t id = -1;
    std::vector<std::int32_t> coefs;
};

// One group byte, then by default 768 value bytes (256 three-byte values); i*7+1, wrapped to a
// byte, makes neighbouring values differ.
Bytes groupReply(std::uint8_t group, std::size_t valueBytes = 768)
{
    Bytes reply{group};
    for (std::size_t i = 0; i < valueBytes; ++i)
        reply.push_back(std::uint8_t(i * 7 + 1));
    return reply;
}

} // namespace

TEST_F(DownloadCoefs, StoresTheGroupTheLowFiveBitsOfItsByteName)
{
    struct Case {
        std::uint8_t groupByte;
        std::size_t firstElement;
    };
    // The group is the byte's low five bits times 256 elements: 0x23 gives 3 and 768, 0xFF gives
    // 31 and 7936, 0x41 gives 1 and 256.
    const Case cases[] = {{0x00, 0}, {0x23, 768}, {0x1F, 7936}, {0xFF, 7936}, {0x41, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.groupByte));
        coefs.assign(support::coefArraySize, sentinel);
        Bytes reply = groupReply(c.groupByte);
        // Values are big-endian 24-bit and sign-extended: FFFFFF is -1, 7FFFFF is 8388607, 800000
        // is -8388608.
        const std::uint8_t values[][3] = {{0xFF, 0xFF, 0xFF}, {0x7F, 0xFF, 0xFF}, {0x80, 0x00, 0x00},
                                          {0x00, 0x00, 0x01}, {0x12, 0x34, 0x56}, {0xFE, 0xDC, 0xBA}};
        for (std::size_t k = 0; k < std::size(values); ++k)
            std::memcpy(reply.data() + 1 + 3 * k, values[k], 3);
        sendAndWait(reply);
        ASSERT_EQ(device::DownloadCoefs(id, coefs.data()), 0);

        const std::int32_t* group = coefs.data() + c.firstElement;
        EXPECT_EQ(group[0], -1);
        EXPECT_EQ(group[1], 8388607);
        EXPECT_EQ(group[2], -8388608);
        EXPECT_EQ(group[3], 1);
        EXPECT_EQ(group[4], 0x123456);
        EXPECT_EQ(group[5], std::int32_t(0xFEDCBA) - 0x1000000);
        const std::uint8_t* last = reply.data() + 1 + 3 * 255;
        // XOR with 0x800000 and then subtracting 0x800000 sign-extends 24 bits: a set top bit
        // gives a negative number.
        EXPECT_EQ(group[255], std::int32_t((last[0] << 16 | last[1] << 8 | last[2]) ^ 0x800000) - 0x800000);
        // Everything outside the group's 256 elements must still hold the sentinel.
        for (std::size_t i = 0; i < coefs.size(); ++i) {
            if (i < c.firstElement || i >= c.firstElement + 256) {
                ASSERT_EQ(coefs[i], sentinel) << "element " << i;
            }
        }
    }
}

TEST_F(DownloadCoefs, ShortReplyChangesNothing)
{
    // A complete group first, so that a short one could only reuse its bytes.
    sendAndWait(groupReply(3));
    ASSERT_EQ(device::DownloadCoefs(id, coefs.data()), 0);
    const std::vector<std::int32_t> before = coefs;

    // 400 value bytes fall short of the 768 a group needs, so the call fails and every element
    // keeps its earlier value.
    sendAndWait(groupReply(3, 400));
    EXPECT_EQ(device::DownloadCoefs(id, coefs.data()), -1);
    EXPECT_EQ(coefs, before);
    EXPECT_EQ(device::DownloadCoefs(id, coefs.data()), -1) << "nothing waiting";
    EXPECT_EQ(coefs, before);
    // An id other than the opened one also fails and leaves the elements alone.
    EXPECT_EQ(device::DownloadCoefs(std::int16_t((id + 1) & 0xFF), coefs.data()), -1) << "wrong id";
    EXPECT_EQ(coefs, before);
}
