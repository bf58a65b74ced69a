// The adaptive coefficient blocks of setup files: read from the unit when a setup is saved,
// kept as ".cof" backups when one is loaded.
#pragma once

#include "config/send_config.h"
#include "settings/value_stream.h"

namespace config {

// The coefficient blocks of a setup file: one per adaptive stage in use, read from the unit
// while it answers; a stage it cannot give now is written without coefficients (one line on
// standard error names it), so the file is still written whole.
bool SaveSetupAdaptiveCoefs(SendContext& ctx, settings::ValueWriter& file, settings::ConfigModel& m);
// Reads them and writes each stage's "Previous ... Settings.cof" backup (best effort) into the
// working folder, or the program data folder when it is empty. Throws to fail the load.
void LoadSetupAdaptiveCoefs(settings::ValueReader& file, settings::ConfigModel& m);

// Makes the setup files use the two routines above on the program's instances.
void InstallSetupCoefficientBlocks();

} // namespace config
