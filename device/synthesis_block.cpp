/*
 * Packs parameters for the unit's onboard filter designs into 96-byte blocks with words stored low
 * byte first. Each builder starts from a zeroed block, computes its words in double and clamps
 * them with common::saturateRound. It then writes them through put16 or put32, and bytes it does
 * not write stay zero. Parametric sections get 31-bit coefficients from ParametricCoefficients and
 * send them split into 15- and 16-bit halves. SynthesizeCommandValue turns a block number and
 * design code into the value of the command that follows the block.
 */
#include "device/synthesis_block.h"

#include "common/numeric.h"

#include <cmath>

namespace device {

namespace {

// The unit's designs were tuned with this value of pi; keep it.
constexpr double kPi = 3.1415926535;
// 2^30 is the scale of the fixed-point coefficients; kCoefMin and kCoefMax bound a signed 31-bit
// value.
constexpr double kTwo30 = 1073741824.0;
constexpr std::int64_t kCoefMin = -1073741824;
constexpr std::int64_t kCoefMax = 1073741823;

// For values already integral (floor results): saturates only.
std::int64_t clipped(double x, std::int64_t lo, std::int64_t hi)
{
    return common::saturateRound(std::floor(x), lo, hi);
}

void put16(SynthesisBlock& b, int at, std::int64_t word)
{
    // Masking keeps the two's-complement low 16 bits, so a word of -1 goes out as 0xFF 0xFF.
    const auto w = static_cast<std::uint16_t>(word & 0xFFFF);
    b[at] = static_cast<std::uint8_t>(w & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(w >> 8);
}

void put32(SynthesisBlock& b, int at, std::int64_t word)
{
    // Example: 0x12345678 is stored as bytes 78 56 34 12.
    const auto w = static_cast<std::uint32_t>(word & 0xFFFFFFFF);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>((w >> (8 * i)) & 0xFF);
}

// A 31-bit coefficient travels as a 15-bit low word and a 16-bit high word carrying the sign.
std::int64_t lowWord(std::int32_t x) { return static_cast<std::uint32_t>(x) & 0x7FFF; }
// Example: x = -1 gives a low word of 0x7FFF and a high word of 0xFFFF; x = 0x8000 gives a low
// word of 0 and a high word of 1.
std::int64_t highWord(std::int32_t x) { return (static_cast<std::uint32_t>(x) & 0x7FFFFFFF) >> 15; }

// 32768 x 10^(t/20) as log2 in 1/256 steps, the form the unit's level detector uses.
std::int64_t thresholdWord(int thresholdDb)
{
    // Since log2(32768) = 15, a 0 dB threshold lands near 15 × 256 = 3840. Very low thresholds
    // make the logarithm negative and are clamped to 0.
    const double level = 32768.0 * std::pow(10.0, thresholdDb / 20.0);
    return common::saturateRound(std::log(level) / std::log(2.0) * 256.0 + 0.5, 0, 0xFFFF);
}

std::int64_t timeWord(int bandwidthHz, int ms)
{
    // 2^31-1 is divided by the number of kHz-milliseconds. Example: 20000 Hz and 10 ms give 200,
    // so the word is 10737418.
    return common::saturateRound(2147483647.0 / (bandwidthHz / 1000.0 * ms), 0, 2147483647);
}

} // namespace

SynthesisBlock BuildGraphicBlock(const std::array<int, 20>& attenuationDb)
{
    SynthesisBlock b{};
    for (int k = 0; k < 20; ++k)
        put16(b, 2 * k, common::saturateRound(32767.0 * std::pow(10.0, -attenuationDb[k] / 20.0), 0, 32767));
    return b;
}

BiquadWords ParametricCoefficients(double center, double q)
{
    const double t = std::tan(kPi * center);
    // With q = 0, the width term is 0 rather than the tangent of an infinite angle.
    const double bw = q != 0 ? std::tan(kPi * center / q) : 0.0;
    const double d = t * t + (1 + bw);
    const double e = (t * t - 1) * 2;
    const double f = t * t + (1 - bw);
    double n = 0, u = 0, v = 0;
    // When d is 0, n, u and v all stay 0 instead of being divided by zero.
    if (d != 0) {
        n = std::floor(kTwo30 * bw / d + 0.5);
        u = std::floor(-kTwo30 * f / d + 0.5);
        v = std::floor(-(kTwo30 / 2) * (e / d) + 0.5);
    }
    // Example: n = 2^30 clips to 1073741823, while m = -2^30 still fits exactly.
    const double m = -n; // taken before n is clipped
    return {static_cast<std::int32_t>(clipped(n, kCoefMin, kCoefMax)),
            static_cast<std::int32_t>(clipped(u, kCoefMin, kCoefMax)),
            static_cast<std::int32_t>(clipped(v, kCoefMin, kCoefMax)),
            static_cast<std::int32_t>(clipped(m, kCoefMin, kCoefMax))};
}

std::int16_t ParametricGainWord(int boostDb, int active)
{
    if (active == 0)
        return 0;
    // An inactive section sends 0 whatever its boost. Example: a 6 dB boost gives (1.995 - 1) ×
    // 4096, about 4077.
    return static_cast<std::int16_t>(common::saturateRound((std::pow(10.0, boostDb / 20.0) - 1) * 4096.0, -32768, 32767));
}

SynthesisBlock BuildParametricBlock(int inputAtten, const std::array<ParametricSection, 4>& sections)
{
    SynthesisBlock b{};
    // At 192 the gain is 32767. Every 40 steps below divide it by 10, so 152 gives about 3277, and
    // positions above 192 are clamped.
    put16(b, 0, common::saturateRound(32767.0 * std::pow(10.0, (inputAtten - 192) / 40.0), 0, 32767));
    for (int s = 0; s < 4; ++s) {
        const ParametricSection& sec = sections[s];
        const BiquadWords w = ParametricCoefficients(sec.center, sec.q);
        // Sections take 14 bytes each, starting at byte 2, so they end at byte 58. m and n send
        // only their high words.
        const int at = 2 + 14 * s;
        put16(b, at + 0, highWord(w.m));
        put16(b, at + 2, lowWord(w.u));
        put16(b, at + 4, highWord(w.u));
        put16(b, at + 6, lowWord(w.v));
        put16(b, at + 8, highWord(w.v));
        put16(b, at + 10, highWord(w.n));
        put16(b, at + 12, ParametricGainWord(sec.boost, sec.active));
    }
    return b;
}

SynthesisBlock BuildCompressorBlock(int bandwidthHz, const CompressorValues& v)
{
    SynthesisBlock b{};
    put32(b, 0, timeWord(bandwidthHz, v.attackMs));
    put32(b, 4, timeWord(bandwidthHz, v.releaseMs));
    put16(b, 8, thresholdWord(v.limitThreshDb));
    put16(b, 10, common::saturateRound(32768.0 / v.compRatio, 0, 0xFFFF));
    put16(b, 12, thresholdWord(v.compThreshDb));
    put16(b, 14, common::saturateRound(16.0 * v.expRatio, 0, 0xFFFF));
    return b;
}

SynthesisBlock BuildGenericBlock(int word1, int word2, int word3, int word4)
{
    SynthesisBlock b{};
    const int words[4] = {word1, word2, word3, word4};
    for (int i = 0; i < 4; ++i)
        put16(b, 2 * i, common::saturateRound(words[i], -32768, 32767));
    return b;
}

std::uint16_t SynthesizeCommandValue(int block, int code)
{
    // Example: block 2 with code 11 goes out as 4096 + 9 = 4105; block 1 sends the code alone.
    const int sent = code == odCompressorExpander ? odParametric : code;
    return static_cast<std::uint16_t>(((block - 1) * 4096 + sent) & 0xFFFF);
}

} // namespace device
