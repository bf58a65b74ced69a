/*
 * Makes the file dialogs' decisions apart from their windows. FileDialogController holds the name,
 * the OK state and the list folder; each event handler updates them and ok() reads them.
 * MemSelectController stores or recalls one filter's settings through the request globals.
 * RecSetController and StoSetController load or save setup files and report to the main window
 * through SetupDialogHost. Each ok() builds its path with pathInListFolder and runs its file
 * routine under a Busy guard. It then either closes the dialog through the hooks or refuses with a
 * beep, a message and OK disabled.
 */
#include "settings/file_dialog_controller.h"

#include "common/files.h"
#include "common/message_box.h"
#include "common/strings.h"
#include "settings/config_model.h"
#include "settings/setup_file.h"
#include "settings/working_folder.h"

#include <cerrno>
#include <filesystem>

namespace settings {

// Defaults give a store of a spectral graphic equalizer, not cancelled; the calling window sets
// the first two before each showing.
int16_t IndivMemRecall = imrStore;
int16_t IndivMemType = istSpectralGraphicEq;
int16_t IndivMemCancelled = 0;

namespace {

// Lowers ASCII A to Z only, independent of the locale; every other byte stays as it is.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive test for a trailing ".jvx": "Setup.JVX" matches, while "jvx", which is shorter
// than four characters, returns false at once.
bool endsWithJvx(const std::string& text)
{
    static const std::string jvx = ".jvx";
    if (text.size() < jvx.size())
        return false;
    for (std::size_t i = 0; i < jvx.size(); ++i)
        if (lower(text[text.size() - jvx.size() + i]) != jvx[i])
            return false;
    return true;
}

// The system error the last file routine left, for the "Error Code" of the messages.
std::string errorCode() { return std::to_string(errno); }

// Types 0 to 10 each have a title; any other value gives null, which the constructor reports and
// caption() replaces with "Select Memory".
const char* kindTitle(int16_t type)
{
    static const char* const titles[] = {
        "Spectral Graphic Equalizer",
        "20-Band Graphic Equalizer",
        "Spectral Inverse Filter",
        "Hi-Res Graphic Equalizer",
        "20-Band Graphic Filter",
        "Custom Curve for Spectral Inverse Filter",
        "20-Band NoiseEQ Filter",
        "Reference Canceller Filter",
        "1-Channel Adaptive Filter",
        "Automatic Spectral Inverse Filter",
        "Custom Curve for ASIF",
    };
    return type >= 0 && type <= 10 ? titles[type] : nullptr;
}

// Always returns false, so callers can return its result directly as the refusal.
bool refuseCharacter(const std::string& bad, const std::string& what)
{
    common::MsgBox("The " + what + " contains the character \"" + bad +
                       "\", which the program's files cannot hold.  Please remove or replace it.",
                   common::vbExclamation, "Unsupported Character");
    return false;
}

} // namespace

bool AcceptWritableText(const std::string& text, const std::string& what)
{
    const std::string bad = common::FirstUnwritableCharacter(text);
    // An empty result means every character can be written; otherwise the message is shown and
    // false comes back.
    return bad.empty() || refuseCharacter(bad, what);
}

bool AcceptWritablePath(const std::string& path, const std::string& what)
{
    // The files write a double quote as an apostrophe, which would name another folder.
    if (path.find('"') != std::string::npos)
        return refuseCharacter("\"", what);
    return AcceptWritableText(path, what);
}

bool IsUsableFileName(const std::string& name)
{
    // The extra checks keep a name from pointing at the list folder itself or at its parent.
    return common::IsValidFileName(name) && name != "." && name != "..";
}

// ---- FileDialogController -------------------------------------------------------------------

std::string FileDialogController::startFolder(const ConfigModel& m)
{
    return WorkingFolderPath(m.WorkingFolder).string();
}

void FileDialogController::nameLeft(const std::string& text)
{
    name_ = text;
    okEnabled_ = IsUsableFileName(text);
}

bool FileDialogController::itemOpened(const std::string& path, bool isFolder)
{
    // Opening a folder is left to the list, which descends into it.
    if (isFolder)
        return false;
    // The name box and OK follow the item first, so that OK acts on the file opened.
    itemSelected(path, false);
    if (okEnabled_)
        ok();
    // True for any file even when OK stayed disabled, so the list's own open action is dropped
    // whether or not OK ran.
    return true;
}

std::string FileDialogController::pathInListFolder(const std::string& name) const
{
    // An empty folder gives the bare name, and a trailing slash gets no second one: "C:/data/" and
    // "a.jvx" make "C:/data/a.jvx".
    if (listFolder_.empty() || listFolder_.back() == '/')
        return listFolder_ + name;
    return listFolder_ + "/" + name;
}

void FileDialogController::beep() const
{
    if (hooks_.beep)
        hooks_.beep();
}

void FileDialogController::close() const
{
    if (hooks_.close)
        hooks_.close();
}

// The busy pointer is on for the guard's lifetime, so it goes off on every return path of ok().
// The guard keeps a reference to the hooks and must not outlive the controller.
FileDialogController::Busy::Busy(const FileDialogHooks& hooks) : hooks_(hooks)
{
    if (hooks_.busy)
        hooks_.busy(true);
}

FileDialogController::Busy::~Busy()
{
    if (hooks_.busy)
        hooks_.busy(false);
}

// ---- MemSelectController --------------------------------------------------------------------

MemSelectController::MemSelectController(ConfigModel& m, const config::DspLimits& limits, const CurrentSlots& slots,
                                         FileDialogHooks hooks)
    : FileDialogController(std::move(hooks)),
      model_(m),
      limits_(limits),
      slots_(slots),
      type_(IndivMemType),
      // The title and the action follow the same rule, so a request titled "Recall" never
      // overwrites the file it names.
      recall_(IndivMemRecall != imrStore)
{
    // Cleared for each new request; cancel() is what sets it to -1.
    IndivMemCancelled = 0;
    // The message does not stop construction; the dialog is still built for the unknown type.
    if (!kindTitle(type_))
        common::MsgBox("InitializeWindowTitle: Invalid Individual filter settings type", common::vbCritical);
    ext_ = GetIndivSettingsFileExt(type_);
    // The name box starts as just the extension, with OK off, so the user types a stem in front of
    // it.
    name_ = ext_;
    listFolder_ = startFolder(m);
}

std::string MemSelectController::caption() const
{
    const char* title = kindTitle(type_);
    if (!title)
        return "Select Memory";
    return std::string(recall_ ? "Recall " : "Store ") + title;
}

void MemSelectController::nameKeyReleased(const std::string& text)
{
    name_ = text;
    // Only a trailing ext_ in exact case is stripped: "bass" + ext_ is judged as "bass", and ext_
    // alone leaves an empty stem, so OK stays off.
    const std::string stem = text.ends_with(ext_) ? text.substr(0, text.size() - ext_.size()) : text;
    okEnabled_ = !stem.empty() && IsUsableFileName(stem);
}

void MemSelectController::nameEnter(const std::string& text)
{
    nameLeft(text);
    // Unlike the setup dialogs, Enter here presses OK whenever the name is usable.
    if (okEnabled_)
        ok();
}

void MemSelectController::folderChosen()
{
    // A new folder clears the name, so OK cannot act on a file left over from the old folder.
    okEnabled_ = false;
    name_.clear();
}

void MemSelectController::itemSelected(const std::string& path, bool isFolder)
{
    okEnabled_ = false;
    if (isFolder)
        return;
    const std::string file = common::GetFileNameFromPath(path);
    // Only files ending in this kind's extension, in exact case, fill the name and enable OK;
    // other files leave the typed name with OK off.
    if (!ext_.empty() && file.ends_with(ext_)) {
        name_ = file;
        okEnabled_ = true;
    }
}

void MemSelectController::ok()
{
    if (name_.empty() || ext_.empty())
        return;
    // A name without the extension gets it appended after one trailing dot is dropped: "bass."
    // becomes "bass" + ext_.
    if (!name_.ends_with(ext_)) {
        if (name_.back() == '.')
            name_.pop_back();
        name_ += ext_;
    }
    const std::string path = pathInListFolder(name_);
    bool done = false;
    bool learnedCleared = false;
    IndivStoreResult result = IndivStoreResult::failed;
    std::string why;
    {
        Busy busy(hooks_);
        if (recall_) {
            // The stage's settings before the recall, so that it can be undone by name.
            const std::string backup = pathInListFolder(PreviousFilterSettingsName + ext_);
            std::string backupFailure;
            // The backup is skipped when the file recalled is the backup itself, which would
            // otherwise be overwritten before it is read. A failed backup only warns; the recall
            // still runs.
            if (path != backup && !StoreRecallBackup(model_, limits_, backup, type_, slots_, &backupFailure))
                common::MsgBox("No backup of the filter's present settings could be made, so this recall cannot be "
                               "undone." + ReasonLine(backupFailure),
                               common::vbExclamation, "Recall without a backup");
            done = RecallIndivSettings(model_, limits_, path, type_, slots_, &why, &learnedCleared);
        } else {
            result = StoreIndivMemory(model_, limits_, path, type_, slots_, &why);
            done = result == IndivStoreResult::stored;
        }
    }
    // The dialog closes first; the learned-filter notice follows only when the recall reported
    // clearing it.
    if (done) {
        close();
        if (learnedCleared)
            common::MsgBox(LearnedFilterOfOtherBandwidthText, common::vbOKOnly | common::vbInformation,
                           "Learned Filter Cleared");
        return;
    }
    // A failed recall arrives with result still failed, so it gets the invalid-file text, not the
    // unit text.
    refuse(result, why);
}

void MemSelectController::refuse(IndivStoreResult result, const std::string& why)
{
    beep();
    const std::string verb = recall_ ? " recall " : " store ";
    // An adapted filter the unit did not give back is no fault of the file.
    const std::string text = result == IndivStoreResult::noFilterFromUnit
                                 ? std::string(NoFilterFromUnitText) + "  Nothing was stored."
                                 : "Error" + std::string(recall_ ? " recalling " : " storing ") + name_ +
                                       ".  Invalid individual filter settings file." + ReasonLine(why);
    common::MsgBox(text, common::vbExclamation, "Unable to" + verb + "file.");
    okEnabled_ = false;
}

void MemSelectController::cancel() { IndivMemCancelled = -1; }

// ---- Setup dialogs --------------------------------------------------------------------------

std::string& CurrentSetupPath()
{
    // A function-local static, made on first use and shared by every setup dialog in the process.
    static std::string path;
    return path;
}

SetupDialogHost& setupDialogHost()
{
    static SetupDialogHost host;
    return host;
}

std::string MainCaptionFor(const std::string& fileName)
{
    // For "Setup.jvx" this gives the application title followed by " Master Control Panel -
    // Setup.jvx".
    return common::AppTitle() + " Master Control Panel - " + fileName;
}

SetupFileController::SetupFileController(ConfigModel& m, const config::DspLimits& limits, FileDialogHooks hooks)
    : FileDialogController(std::move(hooks)), model_(m), limits_(limits), host_(setupDialogHost())
{
    listFolder_ = startFolder(m);
}

void SetupFileController::nameKeyReleased(const std::string& text)
{
    name_ = text;
    // The last four characters are dropped when endsWithJvx holds, so "Mix.JVX" is judged as "Mix"
    // and ".jvx" alone leaves an empty stem.
    const std::string stem = endsWithJvx(text) ? text.substr(0, text.size() - 4) : text;
    okEnabled_ = !stem.empty() && IsUsableFileName(stem);
}

// Only the focus-loss rule applies: "Mix.jvx" is judged whole, and OK is not pressed.
void SetupFileController::nameEnter(const std::string& text) { nameLeft(text); }

void SetupFileController::itemSelected(const std::string& path, bool isFolder)
{
    okEnabled_ = false;
    if (isFolder)
        return;
    // The name is taken before the header is read. An unreadable header leaves the name in place
    // with OK off and keeps the previous description.
    name_ = common::GetFileNameFromPath(path);
    std::string model;
    std::string description;
    int16_t protect = 0;
    if (ReadSetupFileHeader(path, model, description, protect)) {
        description_ = description;
        okEnabled_ = true;
    }
}

void SetupFileController::refuse(const std::string& text, const std::string& title)
{
    beep();
    common::MsgBox(text, common::vbExclamation, title);
    okEnabled_ = false;
}

void SetupFileController::done(const std::string& fileName)
{
    if (host_.setCaption)
        host_.setCaption(MainCaptionFor(fileName));
    close();
}

RecSetController::RecSetController(ConfigModel& m, const config::DspLimits& limits, FileDialogHooks hooks)
    : SetupFileController(m, limits, std::move(hooks))
{
}

// Only the open dialog clears the name on a folder change; the save dialog keeps its proposed name
// for the new folder.
void RecSetController::folderChosen()
{
    okEnabled_ = false;
    name_.clear();
}

void RecSetController::ok()
{
    if (name_.empty())
        return;
    Busy busy(hooks_);
    // The name as typed: an open adds no extension.
    const std::string path = pathInListFolder(name_);
    // The path is recorded before the checks, so even a failed open becomes the save dialog's next
    // proposal.
    CurrentSetupPath() = path;
    const std::string fileName = common::GetFileNameFromPath(path);
    std::string model;
    std::string description;
    int16_t protect = 0;
    // An unreadable header or an unknown model is refused before anything is loaded into the
    // model.
    if (!ReadSetupFileHeader(path, model, description, protect) || !IsKnownSetupModel(model)) {
        refuse(fileName + " is not a valid settings file.  Please choose another file.", "Invalid Settings File");
        return;
    }
    std::string why;
    if (!LoadSetupFile(model_, limits_, path, 0, 0, &why)) {
        // The cause in place of an error number that a format error does not have.
        refuse(fileName + " cannot be opened.\n" + LoadFailureLine(why), "Unable to Load File");
        return;
    }
    // After a successful load, the main window is asked for a full configuration, when it
    // installed that hook.
    if (host_.queueRefresh)
        host_.queueRefresh(true);
    done(fileName);
}

StoSetController::StoSetController(ConfigModel& m, const config::DspLimits& limits, FileDialogHooks hooks)
    : SetupFileController(m, limits, std::move(hooks))
{
    description_ = m.SetupDescription;
    // With a previous setup path, its file name is proposed with OK on. Without one, the box holds
    // just ".jvx", which ok() ignores until a stem is typed.
    if (!CurrentSetupPath().empty()) {
        name_ = common::GetFileNameFromPath(CurrentSetupPath());
        okEnabled_ = !name_.empty();
    } else {
        name_ = ".jvx";
    }
}

bool StoSetController::mayReplace(const std::string& path, const std::string& fileName)
{
    std::error_code ec;
    // symlink_status counts a dangling link as existing, so the user is asked about it. An error
    // while reading the status counts as no file, and the save goes ahead.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        return true;
    std::string model;
    std::string description;
    int16_t protect = 0;
    const bool header = ReadSetupFileHeader(path, model, description, protect);
    // Only a readable header can refuse outright: a foreign model is refused, and protect 1
    // forbids replacing the file.
    if (header && !IsKnownSetupModel(model)) {
        refuse(fileName + " is not a valid settings file.  Please choose another file.", "Invalid Settings File");
        return false;
    }
    if (header && protect == 1) {
        refuse(fileName +
                   " already exists and is protected. You will need to select a different filename if you wish "
                   "to store this setup.",
               "Protected File Already Exists");
        return false;
    }
    // Any other existing file, one whose header does not read included, is replaced only
    // when the user says so.
    beep();
    const int answer = common::MsgBox(fileName + " already exists. Do you wish to overwrite?",
                                      common::vbYesNo | common::vbQuestion | common::vbDefaultButton2,
                                      "File Already Exists");
    // vbDefaultButton2 makes No the default, so pressing Enter does not overwrite; any answer but
    // Yes disables OK.
    if (answer != common::vbYes) {
        okEnabled_ = false;
        return false;
    }
    return true;
}

void StoSetController::ok()
{
    // ".jvx" alone, in any case, counts as no name, and nothing happens.
    if (name_.empty() || (name_.size() == 4 && endsWithJvx(name_)))
        return;
    // The description is checked before the busy pointer comes on and before any path is built.
    if (!AcceptWritableText(description_, "description"))
        return;
    Busy busy(hooks_);
    std::string path = pathInListFolder(name_);
    // ".jvx" is added unless the name already ends with it in any case: "Mix" becomes "Mix.jvx",
    // while "Mix.JVX" stays as it is.
    if (!endsWithJvx(path))
        path += ".jvx";
    CurrentSetupPath() = path;
    const std::string fileName = common::GetFileNameFromPath(path);
    if (!mayReplace(path, fileName))
        return;
    // The description reaches the model only after the overwrite checks have passed.
    model_.SetupDescription = description_;
    // errno is cleared so that "Error Code" reports what this save left, or 0 if the save set
    // none.
    errno = 0;
    std::string why;
    if (!SaveSetupFile(model_, path, protect_ ? 1 : 0, &why)) {
        refuse("Error Code " + errorCode() + ".  Disk Full or " + fileName +
                   " cannot be opened.  Cancelling parameter store..." + ReasonLine(why),
               "Unable to Save File");
        return;
    }
    done(fileName);
}

} // namespace settings
