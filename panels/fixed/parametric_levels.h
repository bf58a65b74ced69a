// Which level word and which overload flags the parametric equaliser windows show for their
// stage, and which substage an overload marks. Plain functions of the unit's status.
#pragma once

#include <cstdint>

#include "device/link_state.h"

namespace panels {

struct StageLevel {
    int32_t level = 1;  // level word, at least 1
    int16_t flags = 0;  // overload flags
};

// The tri-parametric window of general stage `slot` (equaliser false) or the dual parametric
// window of equaliser `slot` (true), in the channel configuration.
StageLevel ParametricStageLevel(bool equaliser, int slot, int16_t channelConfig, const device::StatusData& status);

// The substage (0-based) whose boost box an overload marks, or -1 for none.
int OverloadedSubstage(bool equaliser, int16_t flags);

} // namespace panels
