// Per-filter settings files ("memories"): the settings of one stage of one filter kind, stored
// apart from any setup file and recalled into any stage that runs the same kind. None of these
// routines shows a message except for an unknown kind; each returns success or failure.
#pragma once

#include "settings/asif_settings.h"

#include <cstdint>
#include <functional>
#include <string>

namespace config {
struct DspLimits;
}

namespace settings {

struct ConfigModel;
class ValueWriter;
class ValueReader;

enum IndivSettingsType : int16_t {
    istSpectralGraphicEq = 0,      // ".edf", equaliser stage
    istGraphicEq20Band = 1,        // ".tbg", equaliser stage
    istSpectralInverseFilter = 2,  // ".sif", general stage
    istHiResGraphicEq = 3,         // ".hrf", general stage
    istGraphicFilter20Band = 4,    // ".tbg", general stage
    istSifCustomCurve = 5,         // ".scc", general stage
    istNoiseEq20Band = 6,          // ".neq", broadband stage
    istReferenceCanceller = 7,     // ".cof", general stage
    istOneChannelAdaptive = 8,     // ".cof", general stage
    istAutomaticSif = 9,           // ".asf", broadband stage
    istAsifCustomCurve = 10,       // ".acc", broadband stage
};

// The slots the configuration windows edit (the main window's current stage indices).
struct CurrentSlots {
    int16_t stage = 1;      // general stage 1..6
    int16_t eq = 1;         // equaliser stage 1..2
    int16_t broadband = 1;  // broadband stage 1..2
};

// The kind's extension; an unknown kind shows a message and gives "".
std::string GetIndivSettingsFileExt(int16_t type);
// The slot the kind works on; an unknown kind shows a message and gives -1.
int16_t GetIndivSettingsChannel(int16_t type, const CurrentSlots& slots);

// Whether a store of the kind reads the stage's adapted state back from the unit (the adaptive
// and ASIF kinds): such a memory needs the unit.
bool StoreReadsUnit(int16_t type);

// What a store of the adaptive and ASIF kinds reads back from the unit first. adaptiveCoefs
// fills the model's AdaptiveCoefs and AdaptiveCoefCount for a stage; asifSolution refreshes
// the record's solution for a broadband slot. The defaults, until the device configuration
// installs the real read-backs, give no coefficients and keep the record's solution. A store
// without coefficients, or whose read-back failed, writes nothing.
struct IndivReadbacks {
    std::function<bool(ConfigModel& m, int16_t stage)> adaptiveCoefs;
    std::function<bool(ConfigModel& m, AsifSettings& record, int16_t slot)> asifSolution;
};
IndivReadbacks& indivReadbacks();

// Reads a file of the kind into the slot. Plain values must all be there; the embedded noise
// and ASIF records take what the file holds. On failure the slot holds what was read before
// the error, and why (when given) the reason. Nothing is validated here.
bool LoadIndivSettings(ConfigModel& m, int16_t type, ValueReader& file, int16_t slot, std::string* why = nullptr);
// Writes the slot as a file of the kind (reading back from the unit first for the adaptive and
// ASIF kinds).
bool StoreIndivSettingsVals(ConfigModel& m, int16_t type, ValueWriter& file, int16_t slot);

// The forms without a model work on the program's model and limits and show the hourglass
// meanwhile, through the sink the windows install (none: no hourglass). Returns the previous one.
using BusyPointerSink = std::function<void(bool on)>;
BusyPointerSink setBusyPointerSink(BusyPointerSink sink);

// Recalls path into the kind's slot. The file is read into a copy of the model; only a
// complete read replaces m, and the recalled values are then brought into their legal ranges.
// What was made at another bandwidth is matched to the model's: a noise record becomes the
// model's preset of the same choice, and an ASIF record of another sample rate comes without
// its solution (learnedCleared, when given, says so).
// A failed recall leaves m as it was and tells standard error the path and why ("line <n>: ..."
// where the read stopped at a line); why gets the reason too.
bool RecallIndivSettings(ConfigModel& m, const config::DspLimits& limits, const std::string& path, int16_t type,
                         const CurrentSlots& slots, std::string* why = nullptr, bool* learnedCleared = nullptr);
// What the user is told of an ASIF memory recalled without its solution.
inline constexpr const char* LearnedFilterOfOtherBandwidthText =
    "The learned filter in this memory belongs to another bandwidth and was cleared.  Its other settings are "
    "recalled.";
bool RecallIndivSettings(const std::string& path, int16_t type, const CurrentSlots& slots);
// Stores the kind's slot into path (replacing it only when the whole file could be written),
// then validates the model whatever the result.
bool StoreIndivSettings(ConfigModel& m, const config::DspLimits& limits, const std::string& path, int16_t type,
                        const CurrentSlots& slots);
// What a store came to: a filter the unit did not give back is told apart from a file that could
// not be written. Nothing is written in either case.
enum class IndivStoreResult { stored, noFilterFromUnit, failed };
// Why a store or backup of an adapted filter was not made when the unit did not give it back.
inline constexpr const char* NoFilterFromUnitText = "The Brimvale did not return the filter.";
// StoreIndivSettings, telling why it failed; why (when given) gets the reason a write failed.
IndivStoreResult StoreIndivMemory(ConfigModel& m, const config::DspLimits& limits, const std::string& path,
                                  int16_t type, const CurrentSlots& slots, std::string* why = nullptr);
bool StoreIndivSettings(const std::string& path, int16_t type, const CurrentSlots& slots);
// The backup of the kind's slot that lets a recall be undone. When the unit cannot give the
// stage's adapted state it is written from what the program holds (the whole filter kept for an
// adaptive stage, the model's ASIF record); when nothing is held, or the file cannot be written,
// an older file at path is removed and the result is false; why (when given) gets the reason.
bool StoreRecallBackup(ConfigModel& m, const config::DspLimits& limits, const std::string& path, int16_t type,
                       const CurrentSlots& slots, std::string* why = nullptr);

inline constexpr const char* PreviousFilterSettingsName = "Previous Filter Settings";
// Stores the kind's slot as "Previous Filter Settings" + extension in the working folder (the
// program data folder when it is empty).
bool SavePreviousIndivSettings(ConfigModel& m, const config::DspLimits& limits, int16_t type,
                               const CurrentSlots& slots);
bool SavePreviousIndivSettings(int16_t type, const CurrentSlots& slots);

// The layout of an ASIF memory for broadband stage b, with record in place of the stage's
// own ASIF record.
void WriteAsifMemory(ValueWriter& file, const ConfigModel& m, int16_t b, const AsifSettings& record);

} // namespace settings
