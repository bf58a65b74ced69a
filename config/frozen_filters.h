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
// holds what it held before. Without a link, or beside a unit known silent, nothing; after the
// first failed read no other.
void TakeFrozenFilters(SendContext& ctx, int16_t except);

// After it: each frozen adaptive stage in use (but `except`) whose kept block fits its type and
// length gets it uploaded into its emptied block, and each frozen ASIF in use its solution. In
// Stereo Linked a right copy without such a block gets its left stage's (but `except`'s) and
// keeps it. The coefficient buffer holds what it held before. Without a link nothing.
void RestoreFrozenFilters(SendContext& ctx, int16_t except);

// Before the stage count becomes numFilters: the stages it takes out of use keep their kept
// blocks (the unit switches their blocks off but keeps them); a frozen one the unit adapted since
// it was kept is read back now, while its block still holds it. None is read back later: its
// block may serve another stage meanwhile. Offline or beside a silent unit nothing is read.
void KeepFiltersLeavingUse(SendContext& ctx, int16_t numFilters);

// After the stage count brought stages back: each frozen one whose block a full configuration
// emptied meanwhile gets its kept filter (its block cleared first); an adapting one learns anew.
// Offline or beside a silent unit the next full configuration gives them back.
void GiveBackReturningFilters(SendContext& ctx);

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
