// The adaptive coefficient blocks of setup files: read from the unit when a setup is saved,
// kept as ".cof" backups when one is loaded.
#pragma once

#include "config/send_config.h"
#include "settings/setup_file.h"
#include "settings/value_stream.h"

namespace config {

// The coefficient blocks of a setup file of ctx.model: one per adaptive stage in use, read from
// the unit while it answers; a stage it cannot give now is written from the coefficients the
// model keeps for it, or without any (one line on standard error says which), so the file is
// still written whole.
bool SaveSetupAdaptiveCoefs(SendContext& ctx, settings::ValueWriter& file);
// Reads them and adds each stage's "Previous ... Settings.cof" backup, for the working folder
// or the program data folder when it is empty, to the files the load writes once it succeeded.
// A block without coefficients, or cut by the end of the file, leaves an existing backup alone,
// and one of another count than the filter length (a placeholder) one that holds more values;
// such a block says so on standard error. Throws to fail the load.
void LoadSetupAdaptiveCoefs(settings::ValueReader& file, settings::ConfigModel& m, settings::PendingFiles& backups);

// Makes the setup files use the two routines above on the program's instances, and read the
// ASIF solutions back from the unit before a save.
void InstallSetupCoefficientBlocks();

} // namespace config
