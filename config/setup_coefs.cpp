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

bool adaptiveInUse(const settings::ConfigModel& m, int16_t s)
{
    return settings::IsAdaptiveFilterType(m.StageType[s]) && settings::IsStageInUse(s, m.NumFilters, m.ChannelConfig);
}

// A stage the unit could not give now: its last coefficients, when the program kept any for the
// stage as it is, else none.
bool writeUnread(settings::ValueWriter& file, const settings::ConfigModel& m, int16_t s)
{
    if (settings::HasKeptCoefficients(m, s))
        std::cerr << "brimvalex: stage " << s << " saved from its earlier copy of the coefficients\n";
    else
        std::cerr << "brimvalex: stage " << s << " saved without a read-back of its coefficients from the unit\n";
    return settings::WriteKeptCoefficients(file, m, s);
}

} // namespace

bool SaveSetupAdaptiveCoefs(SendContext& ctx, settings::ValueWriter& file)
{
    // The file never waits on the unit: after one failed read-back no other stage is tried.
    settings::ConfigModel& m = ctx.model;
    bool tryUnit = true;
    for (int16_t s = 1; s <= 6; ++s) {
        if (!adaptiveInUse(m, s))
            continue;
        tryUnit = tryUnit && unitAnswers() && DownloadAdaptiveCoefs(ctx, s);
        const bool written = tryUnit ? settings::WriteCoefficients(file, s, m.AdaptiveCoefCount, m.AdaptiveCoefs)
                                     : writeUnread(file, m, s);
        if (!written)
            return false;
    }
    return true;
}

void LoadSetupAdaptiveCoefs(settings::ValueReader& file, settings::ConfigModel& m)
{
    for (int16_t s = 1; s <= 6; ++s) {
        if (!adaptiveInUse(m, s))
            continue;
        const bool holdsCoefficients = settings::ReadSetupCoefficientBlock(file, m, s);
        // The backup lets a ".cof" recall send these coefficients later; it is best effort, and
        // one that holds coefficients is never replaced by one without.
        const std::filesystem::path folder =
            m.WorkingFolder.empty() ? common::programDataDir() : std::filesystem::path(m.WorkingFolder);
        const std::filesystem::path backupPath = folder / settings::PreviousCoefFileName(m.ChannelConfig, s);
        std::error_code ec;
        if (!holdsCoefficients && std::filesystem::exists(backupPath, ec))
            continue;
        settings::ValueWriter backup;
        const bool written = m.StageType[s] == settings::ftRefCanceller ? settings::WriteRefCancellerSettings(backup, m, s)
                                                                          : settings::Write1ChAdaptiveSettings(backup, m, s);
        if (written)
            settings::writeFileReplacing(backupPath, backup.bytes());
    }
}

void InstallSetupCoefficientBlocks()
{
    settings::SetupCoefficientBlocks& blocks = settings::setupCoefficientBlocks();
    blocks.save = [](settings::ValueWriter& file, settings::ConfigModel& m) {
        SendContext ctx = ProgramContextFor(m);
        return SaveSetupAdaptiveCoefs(ctx, file);
    };
    blocks.load = LoadSetupAdaptiveCoefs;
}

} // namespace config
