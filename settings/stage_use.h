// Which general stages are in use, and which filter types adapt inside the unit.
#pragma once

#include <cstdint>

namespace settings {

// Mono: stages 1..numFilters. Stereo: the left stages 1..numFilters and the right stages
// 4..numFilters + 3.
bool IsStageInUse(int16_t stage, int16_t numFilters, int16_t channelConfig);

// Reference Canceller (0) and 1-Channel Adaptive (1).
bool IsAdaptiveFilterType(int16_t filterType);

} // namespace settings
