// A spectrum frame source for the simulated unit: a peak that moves a few lines on every frame
// over a noise floor, each trace with its own peak, so that a shown analyser visibly moves.
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "unitsim/simulated_unit.h"

namespace unitsim {

class SweepingSpectrum {
public:
    static constexpr uint8_t PeakLevel = 180;  // about -4.5 dB
    static constexpr uint8_t NoiseLevel = 60;  // about -50 dB, give or take the noise
    static constexpr int Lines = 460;

    explicit SweepingSpectrum(uint32_t seed = 1) : noise_(seed) {}

    // The next frame of trace 1 or 2.
    std::array<uint8_t, 512> next(int trace);

private:
    std::minstd_rand noise_;
    std::array<int, 2> peakLine_{0, Lines / 2};
};

// A frame source for SimulatedUnit::setSpectrumSource that owns its sweep.
SimulatedUnit::SpectrumSource SweepingSpectrumSource(uint32_t seed = 1);

} // namespace unitsim
