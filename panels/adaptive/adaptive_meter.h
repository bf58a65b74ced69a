// Which device blocks the meters of the adaptive and noise reducer windows read, and the level
// and adapting state they show, without any drawing.
#pragma once

#include <cstdint>

#include "common/indexed_array.h"

namespace panels::adaptive {

// The block or blocks a meter reads (first == second for one block); the adapting light
// follows the first.
struct MeterBlocks {
    int first = 1;
    int second = 1;
};

// The blocks of general stage 1..6 in the channel configuration.
MeterBlocks StageBlocks(int stage, int16_t channelConfig);
// The blocks of broadband slot 1..2: block slot + 6, both broadband blocks when stereo linked.
MeterBlocks BroadbandBlocks(int slot, int16_t channelConfig);

// The level the meter shows: the louder block's word without its flag bit. Words below 1 read
// as 1 and are stored back as 1, so the level is never the log of 0.
int32_t MeterLevel(common::IndexedArray<int32_t, 1, 10>& words, MeterBlocks blocks);

// Status word 2 flags block e adapting in bit 8 - e.
bool IsAdapting(int32_t statusWord2, int block);

} // namespace panels::adaptive
