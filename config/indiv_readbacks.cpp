#include "config/indiv_readbacks.h"

#include "config/link_senders.h"
#include "config/readback.h"
#include "device/link_state.h"
#include "settings/indiv_settings.h"

namespace config {

void InstallIndivReadbacks()
{
    settings::IndivReadbacks& hooks = settings::indivReadbacks();
    hooks.adaptiveCoefs = [](settings::ConfigModel& m, int16_t stage) {
        SendContext ctx = ProgramContextFor(m);
        return DownloadAdaptiveCoefs(ctx, stage);
    };
    hooks.asifSolution = [](settings::ConfigModel& m, settings::AsifSettings& record, int16_t slot) {
        // Offline the read-back has nothing to give, and a memory is only worth its solution.
        if (device::Link().Connected == 0)
            return false;
        SendContext ctx = ProgramContextFor(m);
        return DownloadAsifValues(ctx, record, slot, 2);
    };
}

} // namespace config
