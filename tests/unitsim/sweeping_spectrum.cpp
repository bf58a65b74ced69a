/*
 * Builds analyser frames in which each trace's peak moves LinesPerFrame lines on every call,
 * wrapping at Lines, and falls off linearly over a random noise floor; SweepingSpectrumSource puts
 * one sweep behind a shared_ptr so that every copy of the returned function advances the same
 * peaks and noise.
 */
#include "unitsim/sweeping_spectrum.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace unitsim {

namespace {
constexpr int LinesPerFrame = 3;
constexpr int PeakHalfWidth = 6;
constexpr int NoiseSpread = 12;
} // namespace

std::array<uint8_t, 512> SweepingSpectrum::next(int trace)
{
    int& peak = peakLine_[trace == 2 ? 1 : 0];
    peak = (peak + LinesPerFrame) % Lines;
    std::array<uint8_t, 512> frame{};
    std::uniform_int_distribution<int> spread(-NoiseSpread, NoiseSpread);
    for (int i = 0; i < Lines; ++i) {
        const int distance = std::abs(i - peak);
        // The shoulder drops linearly: at distance 3, 180 - 3*120/6 = 120; the noise can still win
        // where it is higher. Entries 460 to 511 stay zero.
        const int shoulder = distance < PeakHalfWidth ? PeakLevel - distance * (PeakLevel - NoiseLevel) / PeakHalfWidth : 0;
        const int level = std::max(shoulder, NoiseLevel + spread(noise_));
        frame[static_cast<std::size_t>(i)] = static_cast<uint8_t>(std::clamp(level, 0, 255));
    }
    return frame;
}

SimulatedUnit::SpectrumSource SweepingSpectrumSource(uint32_t seed)
{
    auto sweep = std::make_shared<SweepingSpectrum>(seed);
    return [sweep](int trace) { return sweep->next(trace); };
}

} // namespace unitsim
