// Exchanges that read from the unit or refit a stage and re-run the configuration walk around
// themselves: the ASIF read-back, the adaptive coefficients read back and sent back, the refit
// of an adaptive stage, and the coefficient blocks of setup files.
#pragma once

#include "config/send_config.h"

namespace config {

// Reads sections of the unit's copy of a broadband slot's ASIF record into destination
// (0: the whole record, 1: from byte 48, 2: the solution and the tail), with the stage's
// adaptation off meanwhile (a frozen stage is read without a walk). False without a link, for a
// bad section, or when a block could not be read; the values read pass the record's limits
// before they are used. What a read puts into the live record counts as sent.
bool DownloadAsifValues(SendContext& ctx, settings::AsifSettings& destination, int slot, int section);

// Reads an adaptive stage's coefficients into AdaptiveCoefs and keeps them as the stage's last
// ones, with the stage frozen meanwhile.
// Without a link the buffer holds nothing (count 0) and the result is True; a group that cannot
// be read fails the whole read-back (count 0, False). block 0 reads the stage's block in the
// present channel configuration; another names the block the unit ran the stage on.
bool DownloadAdaptiveCoefs(SendContext& ctx, int stage, int block = 0);

// Sends AdaptiveCoefs back to an adaptive stage after clearing its filter. False when nothing
// was sent or a packet failed.
bool UploadAdaptiveCoefs(SendContext& ctx, int stage);

// Sends AdaptiveCoefs to a frozen stage whose block a full configuration has just emptied: no
// clear and no design goes before it. False when nothing was sent or a packet failed.
bool UploadToClearedBlock(SendContext& ctx, int stage);

// Freezes the stage (StageAdapt 0) and sends the coefficient buffer to the stage after clearing
// it. The full configuration with the fit runs first only when the stage's record moves the fit
// (the other frozen stages then get their filters back); otherwise the record is clamped to the
// stage's present limits and every other stage keeps its adapted filter.
bool RefitAdaptiveStage(SendContext& ctx, int stage);

} // namespace config
