#include "unitsim/living_status.h"

#include <algorithm>
#include <cmath>

namespace unitsim {

namespace {

constexpr double kFloorDb = -42.0;
constexpr double kPeakDb = 4.0;     // above the meters' overload mark (3.2 dB)
constexpr double kLimiterDb = -2.0; // the output never goes above this
constexpr double kOverloadDb = 3.2;

// A triangle from the floor to the peak and back in `period` seconds, starting at `phase`.
double sweepDb(double seconds, double period, double phase)
{
    double x = std::fmod(seconds / period + phase, 1.0);
    const double up = x < 0.5 ? 2.0 * x : 2.0 * (1.0 - x);
    return kFloorDb + (kPeakDb - kFloorDb) * up;
}

} // namespace

uint16_t levelWordOfDb(double dB)
{
    const double word = 20675.0 * std::pow(10.0, dB / 20.0);
    return static_cast<uint16_t>(std::clamp(std::lround(word), 1L, 32767L));
}

UnitStatus livingStatus(double seconds)
{
    UnitStatus s;
    const double inDb[2] = {sweepDb(seconds, 9.0, 0.0), sweepDb(seconds, 13.0, 0.35)};
    double outDb[2];
    bool limiting = false;
    for (int ch = 0; ch < 2; ++ch) {
        outDb[ch] = std::min(inDb[ch] - 1.5, kLimiterDb);
        limiting = limiting || inDb[ch] - 1.5 > kLimiterDb;
    }
    // Words in frame order: input L, input R, words 3 and 4, output L, output R.
    s.levels = {levelWordOfDb(inDb[0]), levelWordOfDb(inDb[1]), levelWordOfDb(inDb[0] - 6.0),
                levelWordOfDb(inDb[1] - 6.0), levelWordOfDb(outDb[0]), levelWordOfDb(outDb[1])};
    s.statusWord = limiting ? kLimiterActiveBit : 0;
    // Adaptive block b (1..6) adapts while its own slow wave is up: bit 8 - b.
    for (int b = 1; b <= 6; ++b)
        if (std::sin(seconds * 0.7 + b * 1.1) > 0.2)
            s.statusWord2 = static_cast<uint16_t>(s.statusWord2 | (1u << (8 - b)));
    // Each stage's level follows the input a little lower the further down the chain it sits.
    for (std::size_t b = 0; b < s.blockLevel.size(); ++b) {
        const double dB = inDb[b % 2] - 1.0 * static_cast<double>(b);
        s.blockLevel[b] = levelWordOfDb(dB);
        s.blockFlags[b] = dB >= kOverloadDb ? 1 : 0;
    }
    return s;
}

} // namespace unitsim
