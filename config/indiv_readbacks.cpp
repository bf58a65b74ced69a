#include "config/indiv_readbacks.h"

#include "config/kept_filters.h"
#include "config/link_senders.h"
#include "config/readback.h"
#include "device/link_state.h"
#include "device/polls.h"
#include "settings/adaptive_coefs.h"
#include "settings/indiv_settings.h"

#include <algorithm>

namespace config {

namespace {

bool unitAnswers() { return device::Link().Connected != 0 && !device::UnitSilent(); }

// The stage's copy into the coefficient buffer; none: the buffer holds nothing.
void copyIntoBuffer(settings::ConfigModel& m, int16_t stage)
{
    m.AdaptiveCoefCount = 0;
    if (!settings::HasKeptCoefficients(m, stage))
        return;
    const std::vector<int32_t>& values = m.KeptCoefs[stage].values;
    std::copy(values.begin(), values.end(), m.AdaptiveCoefs.begin());
    m.AdaptiveCoefCount = static_cast<int16_t>(values.size());
}

} // namespace

void InstallIndivReadbacks()
{
    settings::IndivReadbacks& hooks = settings::indivReadbacks();
    // A memory and a recall's backup keep what the unit runs: the unit is asked only where it
    // may hold something newer than the program's copy. Offline there is nothing adapted to keep.
    hooks.adaptiveCoefs = [](settings::ConfigModel& m, int16_t stage) {
        if (device::Link().Connected == 0) {
            m.AdaptiveCoefCount = 0;
            return true;
        }
        if (!SaveReadsStage(m, stage) || !unitAnswers()) {
            copyIntoBuffer(m, stage);
            return true;
        }
        const settings::UnitFilter u = m.StageUnit[stage];
        SendContext ctx = ProgramContextFor(m);
        return DownloadAdaptiveCoefs(ctx, stage, u.holds == settings::UnitHolds::newer ? u.block : 0);
    };
    hooks.asifSolution = [](settings::ConfigModel& m, settings::AsifSettings& record, int16_t slot) {
        if (device::Link().Connected == 0)
            return false;
        SendContext ctx = ProgramContextFor(m);
        const bool newer = m.SlotUnit[slot].holds == settings::UnitHolds::newer && ctx.device.BroadbandClear[slot] != -1;
        if (newer && unitAnswers())
            return DownloadAsifValues(ctx, record, slot, 2);
        settings::CopySolutionData(record, m.Asif[slot]);
        record.tailValue = m.Asif[slot].tailValue;
        return true;
    };
}

} // namespace config
