/*
 * Checks the bytes the program builds for the unit's on-board synthesis blocks, and its 24-bit
 * coefficient packing, against fixed expected values. Block words are read back little-endian
 * through the helpers below, and the tail past the used fields must be zero. Coefficient packets
 * are read back as three-byte words, high byte first. Out-of-range, NaN and infinite inputs are
 * expected to saturate or become zero rather than fail.
 */
#include "config/device_state.h"
#include "device/coef_packing.h"
#include "device/synthesis_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace device;

namespace {

// Reads two bytes, low byte first, as an unsigned value, so a negative field shows as its 16-bit
// pattern: -70000 clamped to 0x8000 reads as 32768.
int word16(const SynthesisBlock& b, int at) { return b[at] | (b[at + 1] << 8); }
long word32(const SynthesisBlock& b, int at)
{
    // The top byte is shifted as unsigned so a 0xFF there is not shifted into int's sign bit;
    // 0x7FFFFFFF reads as 2147483647.
    return static_cast<long>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<unsigned>(b[at + 3]) << 24));
}
bool zeroFrom(const SynthesisBlock& b, int from)
{
    // Every byte from from up to SynthesisBlockSize must be zero; a from at or past the end gives
    // true.
    for (int i = from; i < SynthesisBlockSize; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

} // namespace

TEST(SynthesisBlock, GraphicGainWordsAndSaturation)
{
    std::array<int, 20> att{};
    att[1] = 6;
    att[2] = 40;
    att[3] = -10; // a boost does not fit the field: saturates instead of failing
    att[4] = 200;
    const SynthesisBlock b = BuildGraphicBlock(att);
    // The expected words match 32767 × 10^(−dB/20) rounded. 0 dB gives 0x7FFF, 6 dB gives 0x4026
    // (16422), 40 dB gives 0x0148 (328) and 200 dB rounds to 0. The twenty words fill bytes 0..39.
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0x7F);
    EXPECT_EQ(b[2], 0x26);
    EXPECT_EQ(b[3], 0x40);
    EXPECT_EQ(b[4], 0x48);
    EXPECT_EQ(b[5], 0x01);
    EXPECT_EQ(word16(b, 6), 32767);
    EXPECT_EQ(word16(b, 8), 0);
    for (int k = 5; k < 20; ++k)
        EXPECT_EQ(word16(b, 2 * k), 32767) << k;
    EXPECT_TRUE(zeroFrom(b, 40));
}

TEST(SynthesisBlock, ParametricInputAttenuatorAndSections)
{
    std::array<ParametricSection, 4> s{};
    s[0] = {0.1f, 2.0f, 12, 1};
    s[1] = {0.1f, 2.0f, 12, 0}; // inactive: same coefficients, gain 0
    s[2] = {0.3f, 0.0f, 0, 1};  // q 0: n = m = 0, u = -2^30
    s[3] = {0.5f, 1.0f, 0, 1};  // tan of pi/2 blows up: saturated, block still whole
    SynthesisBlock b = BuildParametricBlock(192, s);
    // Word 0 is the input attenuator, and four 14-byte sections of seven words follow at bytes 2,
    // 16, 30 and 44, so everything from byte 58 on is zero.
    EXPECT_EQ(word16(b, 0), 0x7FFF);
    // Expected words computed independently for f = 0.1f, q = 2, boost 12 dB.
    const int sec0[7] = {0xEFF5, 0x1AEC, 0xA014, 0x7ADC, 0x5A93, 0x100A, 12210};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(word16(b, 2 + 2 * i), sec0[i]) << i;
        if (i < 6) {
            EXPECT_EQ(word16(b, 16 + 2 * i), sec0[i]) << i;
        }
    }
    EXPECT_EQ(word16(b, 16 + 12), 0);
    EXPECT_EQ(word16(b, 30), 0);          // m
    EXPECT_EQ(word16(b, 32), 0);          // u low
    EXPECT_EQ(word16(b, 34), 0x8000);     // u high: -2^30
    EXPECT_EQ(word16(b, 40), 0);          // n
    EXPECT_TRUE(zeroFrom(b, 58));

    b = BuildParametricBlock(0, s);
    EXPECT_EQ(b[0], 0x01);
    EXPECT_EQ(b[1], 0x00);
    b = BuildParametricBlock(300, s); // above 0 dB: saturated
    EXPECT_EQ(word16(b, 0), 0x7FFF);

    // Called directly, a q of 0 gives the same n, m and u as section 2 above, and a NaN frequency
    // gives zero words instead of NaN-derived ones.
    const BiquadWords w = ParametricCoefficients(0.25, 0.0);
    EXPECT_EQ(w.n, 0);
    EXPECT_EQ(w.m, 0);
    EXPECT_EQ(w.u, -1073741824);
    const BiquadWords nan = ParametricCoefficients(std::numeric_limits<double>::quiet_NaN(), 1.0);
    EXPECT_EQ(nan.n, 0);
    EXPECT_EQ(nan.u, 0);
    EXPECT_EQ(ParametricGainWord(60, 1), 32767);
    EXPECT_EQ(ParametricGainWord(-200, 1), -4096);
}

TEST(SynthesisBlock, CompressorWords)
{
    CompressorValues v{10, 10, -20, 0, 2.0f, 2.5f};
    SynthesisBlock b = BuildCompressorBlock(8000, v);
    EXPECT_EQ(b[0], 0x9A);
    EXPECT_EQ(b[1], 0x99);
    EXPECT_EQ(b[2], 0x99);
    EXPECT_EQ(b[3], 0x01);
    EXPECT_EQ(word32(b, 4), 26843546);
    EXPECT_EQ(b[8], 0xAE);
    EXPECT_EQ(b[9], 0x0B);
    EXPECT_EQ(word16(b, 10), 16384);
    EXPECT_EQ(word16(b, 12), 3840);
    EXPECT_EQ(word16(b, 14), 40);
    EXPECT_TRUE(zeroFrom(b, 16));

    // Values that divide by zero or go negative saturate to the field.
    v = {0, -5, -200, 0, 0.0f, -1.0f};
    b = BuildCompressorBlock(8000, v);
    // A zero first field saturates the word at byte 0 to 2147483647 instead of dividing by zero;
    // the fields at bytes 4, 8 and 14 clamp to 0.
    EXPECT_EQ(word32(b, 0), 2147483647);
    EXPECT_EQ(word32(b, 4), 0);
    EXPECT_EQ(word16(b, 8), 0);
    EXPECT_EQ(word16(b, 10), 0xFFFF);
    EXPECT_EQ(word16(b, 14), 0);
}

TEST(SynthesisBlock, GenericWordsAndCommandValue)
{
    // -1 keeps its pattern 0xFFFF, while 70000 and -70000 clamp to 0x7FFF and 0x8000.
    SynthesisBlock b = BuildGenericBlock(-1, 1000, 70000, -70000);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xFF);
    EXPECT_EQ(word16(b, 2), 1000);
    EXPECT_EQ(word16(b, 4), 0x7FFF);
    EXPECT_EQ(word16(b, 6), 0x8000);
    EXPECT_TRUE(zeroFrom(b, 8));

    // The value is (block − 1) × 4096 + design code. Block 9 with code 9 gives 32777, block 3 with
    // code 7 gives 8199, and block 10 with code 8 gives 36872.
    EXPECT_EQ(SynthesizeCommandValue(9, config::odCompressorExpander), 32777);
    EXPECT_EQ(SynthesizeCommandValue(3, config::odComb), 8199);
    EXPECT_EQ(SynthesizeCommandValue(10, config::odGraphic20Band), 36872);
}

TEST(CoefPacking, WordsPacketsAndCommits)
{
    struct Case {
        float c;
        std::int32_t word;
    } cases[] = {
        {1.5f, 8388607},   {-1.5f, -8388608}, {0.5f, 4194304}, {1.0f, 8388607},
        {-1.0f, -8388607}, {0.0f, 0},         {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0}, {-std::numeric_limits<float>::infinity(), 0},
        {3.0e38f, 8388607}, {-3.0e38f, -8388608},
    };
    // +1.0 maps to 8388607 and -1.0 to -8388607, but anything beyond either end saturates, down to
    // -8388608. NaN and both infinities give 0, while huge finite values saturate.
    for (const Case& c : cases)
        EXPECT_EQ(CoefWordFromSingle(c.c), c.word) << c.c;

    std::vector<std::int32_t> words = {CoefWordFromSingle(1.5f), CoefWordFromSingle(-1.5f),
                                       CoefWordFromSingle(0.5f), CoefWordFromLong(static_cast<std::int32_t>(0xFFFFFFF0)),
                                       CoefWordFromLong(0x00800000)};
    // Each word takes three bytes, high byte first, in a 48-byte packet whose unused bytes stay
    // zero. CoefWordFromLong keeps the low 24 bits, so 0xFFFFFFF0 packs as FF FF F0 and reads back
    // as -16.
    const CoefPacket p = PackCoefPacket(words);
    const std::uint8_t expect[15] = {0x7F, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00,
                                     0xFF, 0xFF, 0xF0, 0x80, 0x00, 0x00};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(p[i], expect[i]) << i;
    for (int i = 15; i < 48; ++i)
        EXPECT_EQ(p[i], 0) << i;
    // Read back, the words come out sign-extended: what goes out again unchanged.
    const std::int32_t back[5] = {8388607, -8388608, 4194304, -16, -8388608};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(UnpackCoefWord(p.data() + 3 * i), back[i]) << i;

    // CommitValue is (block − 1) × 4096 + group, so block 2 group 3 gives 4099. CommitGroupCount
    // rounds a tap count up to whole groups of 256: 896 needs 4 and 600 needs 3.
    EXPECT_EQ(CommitValue(9, 0), 0x8000);
    EXPECT_EQ(CommitValue(2, 3), 4099);
    EXPECT_EQ(CommitGroupCount(1024), 4);
    EXPECT_EQ(CommitGroupCount(896), 4);
    EXPECT_EQ(CommitGroupCount(600), 3);
    EXPECT_EQ(CommitGroupCount(0), 0);
}
