// The two adaptive kinds of per-filter settings files: their ".cof" records.
#include "settings/adaptive_coefs.h"
#include "settings/indiv_settings.h"

#include <algorithm>
#include <vector>

namespace settings {

bool LoadAdaptiveMemory(ConfigModel& m, int16_t type, ValueReader& file, int16_t slot)
{
    const long first = file.line();
    const bool read = type == istReferenceCanceller ? ReadRefCancellerSettings(file, m, slot)
                                                    : Read1ChAdaptiveSettings(file, m, slot);
    // A memory must hold every line: the settings, the marker, stage and count, and all the
    // coefficients. A short one would leave the buffer's earlier coefficients (perhaps of
    // another stage) to be sent to the unit as if they had been recalled.
    constexpr long headLines = 6 + 3;
    // A memory without coefficients would clear the stage's adapted filter and put nothing back.
    if (!read || m.AdaptiveCoefCount <= 0 || file.line() - first != headLines + m.AdaptiveCoefCount) {
        if (file.atEnd() && file.line() > first && file.line() - first < headLines)
            file.markCutShort();
        return false;
    }
    KeepCoefficients(m, slot, type == istReferenceCanceller ? ftRefCanceller : ftOneChAdaptive);
    return true;
}

// The coefficients are those the unit has just given back.
bool StoreAdaptiveMemory(ConfigModel& m, int16_t type, ValueWriter& file, int16_t slot)
{
    return type == istReferenceCanceller ? WriteRefCancellerSettings(file, m, slot)
                                         : Write1ChAdaptiveSettings(file, m, slot);
}

// The record from the whole filter the program keeps for the stage, for when the unit cannot
// give it; false when nothing is kept for the stage as it is.
bool StoreKeptAdaptiveMemory(ConfigModel& m, int16_t type, ValueWriter& file, int16_t slot)
{
    const int16_t filterType = type == istReferenceCanceller ? ftRefCanceller : ftOneChAdaptive;
    if (m.StageType[slot] != filterType || !HasKeptCoefficients(m, slot))
        return false;
    const std::vector<int32_t>& kept = m.KeptCoefs[slot].values;
    std::copy(kept.begin(), kept.end(), m.AdaptiveCoefs.begin());
    m.AdaptiveCoefCount = static_cast<int16_t>(kept.size());
    return StoreAdaptiveMemory(m, type, file, slot);
}

} // namespace settings
