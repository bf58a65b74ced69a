// Frozen adaptive filters and ASIF solutions are data: a full configuration that keeps the
// sample rate empties every block (89) and every broadband solution (113), so it reads back
// first what the unit adapted since the program last took it and gives each frozen stage its
// filter or solution again afterwards. An adapting stage adapts again from empty.
#pragma once

#include "config/send_config.h"

#include <cstdint>

namespace config {

// After a send: the stages and ASIF slots the unit now adapts run a filter newer than what the
// model holds of them. Nothing without a link.
void NoteUnitAdapting(SendContext& ctx);

// Before a full configuration: each frozen adaptive stage in use (but `except`) and each frozen
// ASIF in use whose unit filter is newer is read back into the model; the coefficient buffer
// holds what it held before. Without a link nothing.
void TakeFrozenFilters(SendContext& ctx, int16_t except);

// After it: each frozen adaptive stage in use (but `except`) whose kept block fits its type and
// length gets it uploaded, and each frozen ASIF in use its solution. The coefficient buffer
// holds what it held before. Without a link nothing.
void RestoreFrozenFilters(SendContext& ctx, int16_t except);

// A user's change of the bandwidth: what the stages learned is wrong at the new rate, so the
// kept blocks of the general stages go with the unit's clear, and each ASIF holds the cleared
// solution.
void ForgetFiltersOfOldRate(settings::ConfigModel& m);

// A clear of broadband slot b the user asked for: the next send carries it to the unit. The
// model holds the cleared solution from now, so no save, read-back or restore meanwhile gives
// the old one back.
void AskBroadbandClear(settings::ConfigModel& m, DeviceState& dev, int b);

// Before a save: each ASIF in use gets the solution the unit runs; offline, while its clear is
// on its way, or when the read fails, the model's stays.
void ReadBackAsifSolutions(SendContext& ctx);

} // namespace config
