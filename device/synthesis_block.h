// The 96-byte parameter block from which the unit designs a filter itself, and the value of
// the synthesis command that follows it. Every word is saturated to its field before it is
// packed, so a block is always whole and never carries a wrapped value.
#pragma once

#include <array>
#include <cstdint>

namespace device {

// Onboard design codes (OnboardDesign): the filter the unit designs itself.
enum OnboardDesign : int16_t {
    odNone = 0,
    odLowpass = 1,
    odHighpass = 2,
    odNotch = 3,
    odSlot = 4,
    odBandpass = 5,
    odBandstop = 6,
    odComb = 7,
    odGraphic20Band = 8,
    odParametric = 9,
    odInverseComb = 10,
    odCompressorExpander = 11,
};

inline constexpr int cmdSynthesize = 192;
inline constexpr int SynthesisBlockSize = 96;
using SynthesisBlock = std::array<std::uint8_t, SynthesisBlockSize>;

// One section of a parametric equaliser block.
struct ParametricSection {
    float center = 0; // fraction of the sample rate
    float q = 0;      // centre divided by width
    int boost = 0;    // dB
    int active = 0;
};

struct CompressorValues {
    int attackMs = 0;
    int releaseMs = 0;
    int limitThreshDb = 0;
    int compThreshDb = 0;
    float compRatio = 0;
    float expRatio = 0;
};

// Code 8: one gain word per band from its attenuation in dB.
SynthesisBlock BuildGraphicBlock(const std::array<int, 20>& attenuationDb);
// Code 9: input attenuator position (192 is 0 dB) and four biquad sections.
SynthesisBlock BuildParametricBlock(int inputAtten, const std::array<ParametricSection, 4>& sections);
// Code 11: time constants and thresholds at the signal bandwidth in Hz.
SynthesisBlock BuildCompressorBlock(int bandwidthHz, const CompressorValues& values);
// Codes 1 to 7 and 10: the four design words.
SynthesisBlock BuildGenericBlock(int word1, int word2, int word3, int word4);

// Value of command 192 for a block and its design code (OnboardDesign; the compressor/expander
// goes out as the parametric code), low 16 bits.
std::uint16_t SynthesizeCommandValue(int block, int code);

// Pieces of the parametric section, exposed for tests.
struct BiquadWords {
    std::int32_t n, u, v, m;
};
BiquadWords ParametricCoefficients(double center, double q);
std::int16_t ParametricGainWord(int boostDb, int active);

} // namespace device
