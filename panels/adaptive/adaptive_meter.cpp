#include "panels/adaptive/adaptive_meter.h"

#include <algorithm>

#include "settings/config_model.h"

namespace panels::adaptive {

MeterBlocks StageBlocks(int stage, int16_t channelConfig)
{
    switch (channelConfig) {
    // Linked stages 4..6 are the second channel of stages 1..3 and share their blocks.
    case settings::cmStereoLinked: {
        const int left = stage > 3 ? stage - 3 : stage;
        return {2 * left - 1, 2 * left};
    }
    case settings::cmStereoIndependent: {
        const int block = stage <= 3 ? 2 * stage - 1 : 2 * (stage - 3);
        return {block, block};
    }
    default: return {stage, stage};
    }
}

MeterBlocks BroadbandBlocks(int slot, int16_t channelConfig)
{
    if (channelConfig == settings::cmStereoLinked)
        return {7, 8};
    return {slot + 6, slot + 6};
}

int32_t MeterLevel(common::IndexedArray<int32_t, 1, 10>& words, MeterBlocks blocks)
{
    // Each word is masked before the larger is taken: a flag bit must not win over a louder level.
    auto floored = [&words](int block) {
        words[block] = std::max(words[block], 1);
        return std::max(words[block] & 0x7FFF, 1);
    };
    return std::max(floored(blocks.first), floored(blocks.second));
}

bool IsAdapting(int32_t statusWord2, int block)
{
    const int bit = 8 - block;
    return bit >= 0 && bit < 31 && (statusWord2 & (int32_t{1} << bit)) != 0;
}

} // namespace panels::adaptive
