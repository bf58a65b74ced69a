/*
 * Answers which general stages a setup uses and which filter types adapt; e.g. stereo, 2 filters:
 * stages 1, 2, 4, 5.
 */
#include "settings/stage_use.h"

namespace settings {

bool IsStageInUse(int16_t stage, int16_t numFilters, int16_t channelConfig)
{
    if (stage <= numFilters)
        return true;
    return channelConfig != 0 && stage >= 4 && stage <= numFilters + 3;
}

bool IsAdaptiveFilterType(int16_t filterType)
{
    return filterType == 0 || filterType == 1;
}

} // namespace settings
