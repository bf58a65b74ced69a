// The filters the unit adapts (adaptive stages 1-6, ASIF slots 1-2) are data. For each the
// program keeps a copy (the stage's kept coefficients, the slot's record solution) and one state
// of what the unit holds against it (settings::UnitFilter). The transitions below are the only
// writers of that state, and every read-back, give-back and save decides from it:
// - a read and a save ask the unit only where it holds something newer;
// - a frozen filter whose block the unit holds empty is given its copy, once, after the pass or
//   the change of the stages in use that emptied it;
// - nothing is sent over a filter the unit adapts or has adapted since, and a solution goes out
//   only for a recall and for a frozen slot's give-back.
#pragma once

#include "config/send_config.h"

#include <cstdint>

namespace config {

// How an exchange that may change what the unit holds ended.
enum class Exchange {
    taken,       // the unit acknowledged it
    unanswered,  // tried on an open link, not acknowledged: it may have acted
    notTried,    // the link was closed: the unit did not see it
};

// ---- Transitions ---------------------------------------------------------------------------

// A resize (89) of the device blocks in bits (bit 8 - b for block b): the stages on them hold
// nothing of their copies. asked: the stages' own clear or new length, which leaves what the
// unit holds unwanted even where the unit never got it; a pass's resize the unit never got
// leaves its blocks as they were.
void BlocksEmptied(settings::ConfigModel& m, int bits, Exchange e, bool asked);

// A broadband clear (113) of the slots in bits (bit 0 slot 1, bit 1 slot 2): once taken, the unit
// holds the cleared solution, which a slot with another copy must be given again; one the user
// asked for (DeviceState::BroadbandClear, which left the model cleared when asked) that never
// reached the unit leaves it to be given the cleared copy. Every asked clear is consumed.
void SolutionsCleared(settings::ConfigModel& m, DeviceState& dev, int bits, Exchange e);

// After every send on an open link: each stage and ASIF slot the unit now adapts holds what it
// learns, newer than any copy.
void UnitAdapting(SendContext& ctx);

// The stage's copy is what the unit holds (KeepCoefficients has just kept the read).
void FilterRead(settings::ConfigModel& m, int stage);
// The slot's copy is what the unit holds (the record's solution has just been read).
void SolutionRead(settings::ConfigModel& m, int slot);
// The copy was sent to the stage's block, or the slot's solution to the unit.
void FilterUploaded(settings::ConfigModel& m, int stage, Exchange e);
void SolutionSent(settings::ConfigModel& m, int slot, Exchange e);

// A ".cof" recall: the stage's copy is what the unit must run.
void FilterRecalled(settings::ConfigModel& m, int stage);
// An ".asf" recall into slot (in Stereo Linked slot 1 also gives slot 2): the copy is what the
// unit must run. A clear still on its way would wipe the recalled solution sent before it, so it
// is dropped.
void SolutionRecalled(settings::ConfigModel& m, DeviceState& dev, int slot);

// A clear of broadband slot b the user asked for, also by making it a new ASIF (in Stereo Linked
// slot 1 clears slot 2 too): the next send carries it, and the model holds the cleared solution
// from now, so no save, read-back or give-back meanwhile brings the old one back.
void AskBroadbandClear(settings::ConfigModel& m, DeviceState& dev, int b);

// The user's Clear of stage s, or its new type or length (in Stereo Linked a left stage's takes
// its right copy along): no copy is kept, and what the block holds now is not wanted, never read
// back or given back, whether the change reaches the unit now, later or never. clear: the next
// send clears the block (a change that moves the fit has its own pass clear every block).
void FilterDropped(settings::ConfigModel& m, int16_t s, bool clear);

// In Stereo Linked slot 1's record has just replaced slot 2's, whose solution was `before`: where
// the unit held that and it differs, the unit's slot 2 now holds something other than the copy;
// a recall owed to slot 2 is slot 1's, if any.
void LinkedSolutionCopied(settings::ConfigModel& m, const settings::AsifCurve& before);

// A user's change of the bandwidth: what was learned is wrong at the new rate, so no stage keeps
// a copy, each ASIF holds the cleared solution, and nothing the unit holds is read back.
void ForgetFiltersOfOldRate(settings::ConfigModel& m);

// ---- Steps ---------------------------------------------------------------------------------

// The walk sends slot's solution (packets 44-86) only when this is true: a frozen slot in use
// whose unit solution is empty or unknown and no clear is on its way.
bool SolutionOwed(const settings::ConfigModel& m, const DeviceState& dev, int slot);

// Before a change of the stages in use (after: the model the change makes) or a full
// configuration (after: the model itself), with the unit still running what it ran, each stage
// whose block holds something newer than its copy is read back where the copy will be needed:
// before a pass (passFollows), when it is frozen before or after or out of use after, and each
// frozen ASIF in use whose solution is newer and not being cleared; without a pass, a frozen
// stage that leaves use. `except` is not read. Offline or beside a silent unit nothing is read
// and the states stay; after the first failed read no other is tried.
void TakeNewerFilters(SendContext& ctx, const settings::ConfigModel& after, int16_t except, bool passFollows);

// After a full configuration or a change that brought stages back: each frozen stage in use (but
// except) whose block the unit holds empty gets the filter FilterToGiveBack chooses, and each
// frozen ASIF in use its solution. Offline or beside a silent unit the next full configuration
// does it.
void GiveBackFilters(SendContext& ctx, int16_t except);

// The one rule for the filter a frozen stage gets back: its own copy of its type and length; a
// Stereo Linked right copy its own only where that was had on the right channel of a stereo mode,
// else its left stage's (but except's), which is its own from then on. Null: none.
const settings::KeptCoefficients* FilterToGiveBack(settings::ConfigModel& m, int16_t s, int16_t except);

// The one step that changes the stages in use, by the stereo mode or the stage count: reads what
// leaves use first, with the old mode in force; then the change (a full configuration for a mode
// change, but Linked to Independent); then the give-back. Leaving Stereo Linked, a right copy
// still owed its filter takes the copy rule's; entering it, a right stage's block counts as its
// filter only where that was had on the right with its left stage's type and length.
void ChangeStagesInUse(SendContext& ctx, int16_t mode, int16_t count, bool statusBit9);

// A save asks the unit for the stage's filter: it holds something newer than the copy, or there
// is no copy and the unit may hold one.
bool SaveReadsStage(const settings::ConfigModel& m, int16_t s);

// Before a save: each ASIF in use whose unit solution is newer, and is not being cleared, gets
// it; offline, beside a silent unit or when the read fails, the model's stays.
void ReadBackAsifSolutions(SendContext& ctx);

// A Stand-Alone memory stores what the unit runs: what it holds empty is given back first.
void PrepareStandAloneStore(SendContext& ctx);

} // namespace config
