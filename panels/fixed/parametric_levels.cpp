/*
 * Picks, for a parametric window, the block level word and overload flags in the unit's status
 * that belong to its stage under the channel configuration. It also decodes which substage an
 * overload flag marks. General stages read numbered block words and equalisers read the left and
 * right output levels. Linked stereo combines two channels by the larger level and the union of
 * their flags.
 */
#include "panels/fixed/parametric_levels.h"

#include <algorithm>

#include "settings/config_model.h"

namespace panels {

namespace {

// Bit 15 of a block's level word is not part of the level: a word with it set must not win.
int32_t blockLevel(const device::StatusData& st, int block) { return st.BlockLevelWord[block] & 0x7FFF; }

StageLevel generalStage(int s, int16_t channelConfig, const device::StatusData& st)
{
    switch (channelConfig) {
    case settings::cmStereoLinked:
        // Linked stereo: slot s covers blocks 2s-1 and 2s, e.g. slot 2 takes blocks 3 and 4.
        return {std::max(blockLevel(st, 2 * s - 1), blockLevel(st, 2 * s)),
                static_cast<int16_t>(st.BlockFlags[2 * s - 1] | st.BlockFlags[2 * s])};
    case settings::cmStereoIndependent: {
        // Independent stereo: slots up to 3 take the odd blocks 1, 3, 5; slot 4 takes block 2 and
        // slot 5 block 4.
        const int n = s <= 3 ? 2 * s - 1 : 2 * (s - 3);
        return {blockLevel(st, n), st.BlockFlags[n]};
    }
    default:
        return {blockLevel(st, s), st.BlockFlags[s]};
    }
}

StageLevel equaliserStage(int e, int16_t channelConfig, const device::StatusData& st)
{
    switch (channelConfig) {
    case settings::cmStereoLinked:
        return {std::max(st.OutputLevelLeft, st.OutputLevelRight),
                static_cast<int16_t>(st.BlockFlags[9] | st.BlockFlags[10])};
    case settings::cmStereoIndependent:
        // Equaliser 2 reads the right output and any other reads the left; its flags come from
        // block e+8, e.g. equaliser 1 uses BlockFlags[9].
        return {e == 2 ? st.OutputLevelRight : st.OutputLevelLeft, st.BlockFlags[e + 8]};
    default:
        return {st.OutputLevelLeft, st.BlockFlags[e + 8]};
    }
}

} // namespace

StageLevel ParametricStageLevel(bool equaliser, int slot, int16_t channelConfig, const device::StatusData& status)
{
    StageLevel l = equaliser ? equaliserStage(slot, channelConfig, status) : generalStage(slot, channelConfig, status);
    // A level of 0 or below becomes 1 on every branch.
    l.level = std::max(l.level, int32_t{1});
    return l;
}

int OverloadedSubstage(bool equaliser, int16_t flags)
{
    // The first set bit in this order decides.
    struct Mark {
        int16_t bit;
        int substage;
    };
    // Bit 8 comes before the others, e.g. flags 8|2 mark substage 0.
    static constexpr Mark triParametric[] = {{8, 0}, {4, 1}, {2, 2}};
    static constexpr Mark dualParametric[] = {{8, 0}, {1, 1}};
    if (equaliser) {
        for (const Mark& m : dualParametric)
            if (flags & m.bit)
                return m.substage;
    } else {
        for (const Mark& m : triParametric)
            if (flags & m.bit)
                return m.substage;
    }
    return -1;
}

} // namespace panels
