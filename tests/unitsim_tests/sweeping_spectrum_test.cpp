// The sweeping frame source of the simulated unit's analyser.
#include "unitsim/sweeping_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Gives the index of the highest of the first Lines bytes; on a tie max_element returns the first
// one, and bytes past Lines are never looked at.
int peakOf(const std::array<uint8_t, 512>& frame)
{
    return static_cast<int>(std::max_element(frame.begin(), frame.begin() + unitsim::SweepingSpectrum::Lines) - frame.begin());
}

TEST(SweepingSpectrum, EachTracesPeakMovesOverTheNoise)
{
    unitsim::SweepingSpectrum sweep;
    // Traces 1 and 2 come from one object but sweep separately, so their first peaks must differ.
    const std::array<uint8_t, 512> first1 = sweep.next(1);
    const std::array<uint8_t, 512> first2 = sweep.next(2);
    EXPECT_EQ(first1[static_cast<std::size_t>(peakOf(first1))], unitsim::SweepingSpectrum::PeakLevel);
    EXPECT_NE(peakOf(first1), peakOf(first2));
    int last = peakOf(first1);
    for (int frame = 0; frame < 200; ++frame) {
        const std::array<uint8_t, 512> f = sweep.next(1);
        const int peak = peakOf(f);
        // Each call for trace 1 moves its peak three lines on and wraps at Lines; no trace 2 calls
        // are made in between.
        EXPECT_EQ(peak, (last + 3) % unitsim::SweepingSpectrum::Lines) << frame;
        last = peak;
        // The floor stays well below the peak.
        const int far = (peak + 100) % unitsim::SweepingSpectrum::Lines;
        EXPECT_LE(f[static_cast<std::size_t>(far)], unitsim::SweepingSpectrum::NoiseLevel + 12);
    }
}

} // namespace
