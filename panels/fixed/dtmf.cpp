/*
 * Maps a tone number, clamped to 1..8, to its DTMF frequency.
 */
#include "panels/fixed/dtmf.h"

#include "common/numeric.h"

namespace panels {

int16_t DtmfFrequency(int16_t n)
{
    static constexpr int16_t tones[8] = {697, 770, 852, 941, 1209, 1336, 1477, 1633};
    common::ClampInteger(n, 1, 8);
    return tones[n - 1];
}

} // namespace panels
