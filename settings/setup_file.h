// Setup files: the user's ".jvx" files, the program's own "brimvalex.set" and "Factory
// Defaults.jvx", all in one positional text form. None of these routines shows a message:
// each returns success or failure and the caller reports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace config {
struct DspLimits;
}

namespace settings {

struct ConfigModel;
class ValueWriter;
class ValueReader;

inline constexpr const char* SetupModelId = "TARV2+";
inline constexpr const char* SettingsFileName = "brimvalex.set";
inline constexpr const char* FactoryDefaultsFileName = "Factory Defaults.jvx";

// The program's settings file and the factory setup, both in the program data folder (never
// looked up in the current folder).
std::string settingsFilePath();
std::string factoryDefaultsPath();

// -1 while the main window loads a setup at start-up or for New, else 0. A load given -1
// keeps the description in memory (New does; the start-up load takes the settings file's).
extern int16_t LoadingSetup;

// Writes the whole model to path, with the ASIF solutions the unit gives now (unitSolutions);
// a failed save leaves an existing file as it was and tells
// standard error the path and why (why gets the reason too, errno the system's). Double
// quotes in the description become apostrophes, in the model too.
bool SaveSetupFile(ConfigModel& m, const std::string& path, int16_t protect, std::string* why = nullptr);
bool SaveSetupFile(const std::string& path, int16_t protect);
// The same from the model alone: the unit is never asked, each coefficient block is what the
// model keeps for its stage.
bool SaveSetupFileFromModel(ConfigModel& m, const std::string& path, int16_t protect, std::string* why = nullptr);
// The text of the file SaveSetupFile writes (the description is written as it stands);
// false when the coefficient blocks fail.
bool writeSetupFile(ValueWriter& out, ConfigModel& m, int16_t protect);

// The state a load starts from: the model at program start (InitSettings), with the
// description and working folder of m and, unless applyPrefs is 1, its COM port, baud index
// and level-control mode.
std::unique_ptr<ConfigModel> FreshModelFor(const ConfigModel& m, const config::DspLimits& limits, int16_t applyPrefs);

// Loads path into the model. The file is read into a fresh model (program-start state, the
// description and working folder carried over, then InitSettings) and only a complete read
// replaces m: a failed load leaves m as it was. A file that ends early loads what it holds.
// applyPrefs 1 takes the COM port, baud index, level-control mode and working folder from the
// file; with 0 they keep their current values. A failed load tells standard error the path and
// why ("line <n>: ..." where the read stopped at a line); why gets the reason too.
bool LoadSetupFile(ConfigModel& m, const config::DspLimits& limits, const std::string& path, int16_t applyPrefs,
                   int16_t loadingSetup, std::string* why = nullptr);
bool LoadSetupFile(const std::string& path, int16_t applyPrefs);

// While one lives, the notice that a loaded setup file ends early is kept instead of shown, so
// that a load which a full configuration follows tells it after that configuration (show()).
// What is still kept when it goes is shown then. Scopes nest; the innermost keeps.
class EndedEarlyNoticesHeld {
public:
    EndedEarlyNoticesHeld();
    ~EndedEarlyNoticesHeld();
    EndedEarlyNoticesHeld(const EndedEarlyNoticesHeld&) = delete;
    EndedEarlyNoticesHeld& operator=(const EndedEarlyNoticesHeld&) = delete;
    void show();
    // Tells that the file at path ends early, or keeps the notice in the innermost hold.
    static void tell(const std::string& path);

private:
    EndedEarlyNoticesHeld* outer_;
    std::vector<std::string> paths_;
};

// A settings file at path that did not load is kept as path + ".unreadable", or under the next
// free name (".unreadable.1", ".unreadable.2", ...) so that an older kept file stays, and the
// file written at exit does not take the user's configuration with it; standard error says so.
// A link stays where it is, and its target's bytes are kept under that name beside it.
// Gives the text that tells the user, empty when there was no file.
std::string KeepUnreadableSettingsFile(const std::string& path);

// A load's reason as a line of a message box: a capital first letter and a full stop.
std::string LoadFailureLine(const std::string& why);
// A failure's reason as the last line of a box's text: a line break and LoadFailureLine, or
// nothing when there is no reason.
std::string ReasonLine(const std::string& why);

// The first three lines; a missing line keeps the caller's value, protect ends as protect And 1.
bool ReadSetupFileHeader(const std::string& path, std::string& model, std::string& description, int16_t& protect);

bool IsKnownSetupModel(const std::string& model);

// A file that a setup load writes (a backup), held until the whole load has succeeded.
struct PendingFile {
    std::filesystem::path path;
    std::string bytes;
};
using PendingFiles = std::vector<PendingFile>;

// Where a setup's adaptive coefficient blocks come from and go to. save writes the block of
// every adaptive stage in use (false fails the save); load reads them, adds the backups it makes
// to the pending files and throws to fail the load. By default the save writes what the model
// keeps for those stages and the load checks each block and keeps its coefficients
// (AdaptiveCoefs, KeptCoefs).
// Before a save writes anything, unitSolutions may read into the model what the unit adapted
// that the file keeps outside the blocks (the ASIF solutions); by default it does nothing.
struct SetupCoefficientBlocks {
    std::function<bool(ValueWriter&, ConfigModel&)> save;
    std::function<void(ValueReader&, ConfigModel&, PendingFiles&)> load;
    std::function<void(ConfigModel&)> unitSolutions;
};
SetupCoefficientBlocks& setupCoefficientBlocks();

// What one line of a saved model holds: label "LpfCutoff(3)", "MNotchFreq(1,12)",
// "Asif(2)[7]" (line 7 of the record), with "-" in front when a reader drops it; kind 'I'
// Integer, 'S' Single, 'T' text, 'R' a line of a record, 'C' a line of a coefficient block.
struct SetupLine {
    std::string label;
    char kind;
};

// The lines of the file that SaveSetupFile would write for m, in file order; for tests and diagnosis.
std::vector<SetupLine> setupFileLineMap(ConfigModel& m);

} // namespace settings
