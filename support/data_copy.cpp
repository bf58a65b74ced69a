// Small data routines: a 16-bit clamp, raw copies and unpacking a coefficient group from the port.
#include "support/brimvalex_api.h"

#include <cstring>

extern "C" {

std::int16_t MinMax(std::int16_t value, std::int16_t low, std::int16_t high)
{
    // The low bound is tested first, so with low above high every value gives low or high.
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

void CopyDataToBytes(void* destination, const void* source, std::int32_t count)
{
    // Byte by byte in increasing address order (an overlap repeats the leading bytes).
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    for (std::int32_t i = 0; i < count; ++i)
        to[i] = from[i];
}

void CopyData(void* destination, std::int32_t destinationOffset, const void* source, std::int32_t sourceOffset,
              std::int32_t count)
{
    if (count <= 0)
        return;
    std::memmove(static_cast<unsigned char*>(destination) + destinationOffset,
                 static_cast<const unsigned char*>(source) + sourceOffset, std::size_t(count));
}

std::int16_t DownloadCoefs(std::int16_t id, std::int32_t* coefs)
{
    constexpr int groupSize = 256;
    constexpr int bytesPerValue = 3;
    static unsigned char buffer[groupSize * bytesPerValue];
    // Cleared every time, so no byte of an earlier reply can reach a new group.
    std::memset(buffer, 0, sizeof buffer);

    std::uint8_t group = 0;
    const std::int16_t groupRead = ReadComm(id, &group, 1);
    const std::int16_t valuesRead = ReadComm(id, buffer, std::int16_t(sizeof buffer));
    // Only a complete group is stored.
    if (groupRead != 1 || valuesRead != std::int16_t(sizeof buffer) || !coefs)
        return -1;

    std::int32_t* out = coefs + (group & 31) * groupSize;
    for (int k = 0; k < groupSize; ++k) {
        const unsigned char* b = buffer + bytesPerValue * k;
        const std::uint32_t raw = (std::uint32_t(b[0]) << 16) | (std::uint32_t(b[1]) << 8) | b[2];
        // Sign-extend the 24-bit two's-complement value.
        out[k] = std::int32_t(raw ^ 0x800000u) - 0x800000;
    }
    return 0;
}

} // extern "C"
