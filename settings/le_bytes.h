// Little-endian field access for the records' wire images.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace settings::le {

// Writes the low byte first, so 0x11223344 lands as 44 33 22 11 in out[at..at+3]; at + 4 must not
// exceed out's size.
inline void putU32(std::span<uint8_t> out, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Undoes putU32: byte i is shifted left by 8*i, so 44 33 22 11 reads back as 0x11223344 whatever
// the host's byte order.
inline uint32_t getU32(std::span<const uint8_t> in, std::size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(in[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

// Signed and float fields travel as the same 32-bit pattern; bit_cast keeps a float's bits
// exactly.
inline void putI32(std::span<uint8_t> out, std::size_t at, int32_t v) { putU32(out, at, static_cast<uint32_t>(v)); }
inline int32_t getI32(std::span<const uint8_t> in, std::size_t at) { return static_cast<int32_t>(getU32(in, at)); }
inline void putF32(std::span<uint8_t> out, std::size_t at, float v) { putU32(out, at, std::bit_cast<uint32_t>(v)); }
inline float getF32(std::span<const uint8_t> in, std::size_t at) { return std::bit_cast<float>(getU32(in, at)); }

// Copies bytes.size() bytes in order, without swapping.
template <class Bytes> void putRaw(std::span<uint8_t> out, std::size_t at, const Bytes& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[at + i] = bytes[i];
}

// Fills the whole of bytes from in starting at at.
template <class Bytes> void getRaw(std::span<const uint8_t> in, std::size_t at, Bytes& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = in[at + i];
}

} // namespace settings::le
