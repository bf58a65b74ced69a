// Coefficient packets: 16 signed 24-bit words, most significant byte first, and the commit
// command that takes a group of 256 staged coefficients into a device block.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace device {

inline constexpr int cmdCommitCoefBlock = 90;
inline constexpr int CoefsPerPacket = 16;
inline constexpr int CoefsPerGroup = 256;
// Packet numbers restart at 0 after this many coefficients.
inline constexpr int CoefsPerRun = 4096;

using CoefPacket = std::array<std::uint8_t, 48>;

// A floating coefficient scaled to 24 bits (1.0 is 7FFFFF), clipped, ties to even; a non-finite value is 0.
std::int32_t CoefWordFromSingle(float c);
// A 24-bit word as read back from the unit: its low 24 bits as they stand.
std::int32_t CoefWordFromLong(std::int32_t c);

// A word as the unit sends it back (three bytes, most significant first), sign-extended.
std::int32_t UnpackCoefWord(const std::uint8_t* bytes);

// Packs up to 16 words; positions past the span are zero.
CoefPacket PackCoefPacket(std::span<const std::int32_t> words);

// Value of command 90 for a device block and a group of 256 coefficients.
std::uint16_t CommitValue(int block, int group);

// Groups needed for a count: a final partial group counts too.
int CommitGroupCount(int count);

} // namespace device
