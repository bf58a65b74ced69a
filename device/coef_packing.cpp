/*
 * Converts coefficients between host values and the unit's 24-bit words, and builds the packets
 * and commit values that the bulk transfers send. Words go out as their low 24 bits, most
 * significant byte first, so a negative int32 and its 24-bit mask pack alike: -1 and 0xFFFFFF both
 * give FF FF FF, which UnpackCoefWord turns back into -1.
 */
#include "device/coef_packing.h"

#include <cmath>

namespace device {

std::int32_t CoefWordFromSingle(float c)
{
    // A non-finite tap is a failed design, not a full-scale one: it goes as silence.
    if (!std::isfinite(c))
        return 0;
    const float p = c * 8388607.0f; // the unit's scale is held in single precision
    if (p > 8388607.0f)
        return 8388607;
    if (p < -8388608.0f)
        return -8388608;
    // For example, 0.5 scales to 4194303.5, which rounds to 4194304.
    return static_cast<std::int32_t>(std::nearbyint(p));
}

std::int32_t CoefWordFromLong(std::int32_t c)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(c) & 0xFFFFFF);
}

std::int32_t UnpackCoefWord(const std::uint8_t* bytes)
{
    const std::uint32_t w = (std::uint32_t{bytes[0]} << 16) | (std::uint32_t{bytes[1]} << 8) | bytes[2];
    return static_cast<std::int32_t>(w ^ 0x800000u) - 0x800000;
}

CoefPacket PackCoefPacket(std::span<const std::int32_t> words)
{
    CoefPacket p{};
    for (std::size_t i = 0; i < words.size() && i < CoefsPerPacket; ++i) {
        const auto w = static_cast<std::uint32_t>(words[i]);
        p[3 * i] = static_cast<std::uint8_t>((w >> 16) & 0xFF);
        p[3 * i + 1] = static_cast<std::uint8_t>((w >> 8) & 0xFF);
        p[3 * i + 2] = static_cast<std::uint8_t>(w & 0xFF);
    }
    return p;
}

std::uint16_t CommitValue(int block, int group)
{
    return static_cast<std::uint16_t>((((block - 1) & 15) * 4096 + group) & 0xFFFF);
}

int CommitGroupCount(int count)
{
    return count <= 0 ? 0 : (count + CoefsPerGroup - 1) / CoefsPerGroup;
}

} // namespace device
