#include "config/setup_coefs.h"

#include "common/app_paths.h"
#include "config/link_senders.h"
#include "config/readback.h"
#include "device/link_state.h"
#include "device/polls.h"
#include "settings/adaptive_coefs.h"
#include "settings/setup_file.h"
#include "settings/stage_use.h"

#include <filesystem>
#include <iostream>

namespace config {

namespace {

// A unit that is connected and not known to be silent; a silent one would only cost tries.
bool unitAnswers()
{
    return device::Link().Connected != 0 && !device::UnitSilent();
}

} // namespace

bool SaveSetupAdaptiveCoefs(SendContext& ctx, settings::ValueWriter& file, settings::ConfigModel& m)
{
    // The file never waits on the unit: a stage that cannot be read now is written as the model
    // holds it (no coefficients), and after one failed read-back no other stage is tried.
    bool tryUnit = true;
    for (int16_t s = 1; s <= 6; ++s) {
        if (!settings::IsAdaptiveFilterType(m.StageType[s]) || !settings::IsStageInUse(s, m.NumFilters, m.ChannelConfig))
            continue;
        tryUnit = tryUnit && unitAnswers() && DownloadAdaptiveCoefs(ctx, s);
        if (!tryUnit) {
            ctx.model.AdaptiveCoefCount = 0;
            std::cerr << "brimvalex: stage " << s << " saved without a read-back of its coefficients from the unit\n";
        }
        if (!settings::WriteCoefficients(file, s, ctx.model.AdaptiveCoefCount, ctx.model.AdaptiveCoefs))
            return false;
    }
    return true;
}

void LoadSetupAdaptiveCoefs(settings::ValueReader& file, settings::ConfigModel& m)
{
    for (int16_t s = 1; s <= 6; ++s) {
        if (!settings::IsAdaptiveFilterType(m.StageType[s]) || !settings::IsStageInUse(s, m.NumFilters, m.ChannelConfig))
            continue;
        const long line = file.line();
        int16_t stage = 0;
        if (!settings::ReadCoefficients(file, stage, m.AdaptiveCoefCount, m.AdaptiveCoefs))
            throw settings::ValueFormatError(line, "coefficient block expected");
        if (!file.atEnd() && stage != s)
            throw settings::ValueFormatError(line, "coefficient block of another stage");
        // The backup lets a ".cof" recall send these coefficients later; it is best effort.
        settings::ValueWriter backup;
        const bool written = m.StageType[s] == settings::ftRefCanceller ? settings::WriteRefCancellerSettings(backup, m, s)
                                                                          : settings::Write1ChAdaptiveSettings(backup, m, s);
        const std::filesystem::path folder =
            m.WorkingFolder.empty() ? common::programDataDir() : std::filesystem::path(m.WorkingFolder);
        if (written)
            settings::writeFileReplacing(folder / settings::PreviousCoefFileName(m.ChannelConfig, s), backup.bytes());
    }
}

void InstallSetupCoefficientBlocks()
{
    settings::SetupCoefficientBlocks& blocks = settings::setupCoefficientBlocks();
    blocks.save = [](settings::ValueWriter& file, settings::ConfigModel& m) {
        SendContext ctx = ProgramContext();
        return SaveSetupAdaptiveCoefs(ctx, file, m);
    };
    blocks.load = LoadSetupAdaptiveCoefs;
}

} // namespace config
