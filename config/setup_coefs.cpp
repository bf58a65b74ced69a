#include "config/setup_coefs.h"

#include "common/files.h"
#include "config/kept_filters.h"
#include "config/link_senders.h"
#include "config/readback.h"
#include "device/link_state.h"
#include "device/polls.h"
#include "settings/adaptive_coefs.h"
#include "settings/setup_file.h"
#include "settings/stage_use.h"
#include "settings/working_folder.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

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

// A stage not read from the unit: its copy, when the program kept one for the stage as it is,
// else none. A copy the unit holds too is worth no word while the unit answers.
bool writeUnread(settings::ValueWriter& file, const settings::ConfigModel& m, int16_t s)
{
    const bool kept = settings::HasKeptCoefficients(m, s);
    if (kept && (m.StageUnit[s].holds == settings::UnitHolds::newer || !unitAnswers()))
        std::cerr << "brimvalex: stage " << s << " saved from its earlier copy of the coefficients\n";
    else if (!kept)
        std::cerr << "brimvalex: stage " << s << " saved without a read-back of its coefficients from the unit\n";
    return settings::WriteKeptCoefficients(file, m, s);
}

std::string valuesText(int n)
{
    return std::to_string(n) + (n == 1 ? " value" : " values");
}

// The number of coefficients an existing ".cof" backup holds, whatever its count line says; 0
// when there is none or it does not read.
int backupCoefCount(const std::filesystem::path& path)
{
    std::string bytes;
    if (!common::readWholeFile(path, bytes))
        return 0;
    settings::ValueReader in(std::move(bytes));
    try {
        for (int line = 0; line < 6 && !in.atEnd(); ++line)
            in.skipValue();
    } catch (const std::exception&) {
        return 0;
    }
    auto coefs = std::make_unique<settings::AdaptiveCoefBuffer>();
    int16_t stage = 0;
    int16_t count = 0;
    settings::CoefficientBlockExtent extent;
    return settings::ReadCoefficients(in, stage, count, *coefs, extent) ? static_cast<int>(extent.values) : 0;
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
        // The unit is asked only where it may hold something the copy does not.
        bool read = false;
        if (tryUnit && SaveReadsStage(m, s)) {
            const settings::UnitFilter u = m.StageUnit[s];
            read = unitAnswers() && DownloadAdaptiveCoefs(ctx, s, u.holds == settings::UnitHolds::newer ? u.block : 0);
            tryUnit = read;
        }
        const bool written = read ? settings::WriteCoefficients(file, s, m.AdaptiveCoefCount, m.AdaptiveCoefs)
                                  : writeUnread(file, m, s);
        if (!written)
            return false;
    }
    return true;
}

void LoadSetupAdaptiveCoefs(settings::ValueReader& file, settings::ConfigModel& m, settings::PendingFiles& backups)
{
    for (int16_t s = 1; s <= 6; ++s) {
        if (!adaptiveInUse(m, s))
            continue;
        const settings::SetupBlock block = settings::ReadSetupCoefficientBlock(file, m, s);
        // The backup lets a ".cof" recall send these coefficients later; it is best effort, and
        // one that holds more coefficients is never replaced by a block with fewer.
        const std::filesystem::path folder = settings::WorkingFolderPath(m.WorkingFolder);
        const std::string name = settings::PreviousCoefFileName(m.ChannelConfig, s);
        const std::filesystem::path backupPath = folder / name;
        const int16_t length = settings::AdaptiveFilterLength(m, s, m.StageType[s]);
        // A block without coefficients makes no backup (a recall would refuse it), nor replaces one.
        if (block == settings::SetupBlock::none || block == settings::SetupBlock::cut)
            continue;
        if (block == settings::SetupBlock::other) {
            const int held = backupCoefCount(backupPath);
            std::cerr << "brimvalex: stage " << s << ": the setup's block of " << valuesText(m.AdaptiveCoefCount)
                      << " is not the filter's " << length << " coefficients; it is not saved back";
            if (held > m.AdaptiveCoefCount) {
                std::cerr << ", and " << name << " keeps its " << valuesText(held) << "\n";
                continue;
            }
            std::cerr << ", only written to " << name << "\n";
        }
        settings::ValueWriter backup;
        const bool written = m.StageType[s] == settings::ftRefCanceller ? settings::WriteRefCancellerSettings(backup, m, s)
                                                                          : settings::Write1ChAdaptiveSettings(backup, m, s);
        if (written)
            backups.push_back({backupPath, backup.bytes()});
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
    blocks.unitSolutions = [](settings::ConfigModel& m) {
        SendContext ctx = ProgramContextFor(m);
        ReadBackAsifSolutions(ctx);
    };
}

} // namespace config
