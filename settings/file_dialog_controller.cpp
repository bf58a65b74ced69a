#include "settings/file_dialog_controller.h"

#include "common/app_paths.h"
#include "common/files.h"
#include "common/message_box.h"
#include "settings/config_model.h"

namespace settings {

int16_t IndivMemRecall = imrStore;
int16_t IndivMemType = istSpectralGraphicEq;
int16_t IndivMemCancelled = 0;

namespace {

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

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

} // namespace

bool IsUsableFileName(const std::string& name)
{
    return common::IsValidFileName(name) && name != "." && name != "..";
}

// ---- FileDialogController -------------------------------------------------------------------

std::string FileDialogController::startFolder(const ConfigModel& m)
{
    return m.WorkingFolder.empty() ? common::programDataDir().string() : m.WorkingFolder;
}

void FileDialogController::nameLeft(const std::string& text)
{
    name_ = text;
    okEnabled_ = IsUsableFileName(text);
}

bool FileDialogController::itemOpened(const std::string& path, bool isFolder)
{
    if (isFolder)
        return false;
    // The name box and OK follow the item first, so that OK acts on the file opened.
    itemSelected(path, false);
    if (okEnabled_)
        ok();
    return true;
}

std::string FileDialogController::pathInListFolder(const std::string& name) const
{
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
    IndivMemCancelled = 0;
    if (!kindTitle(type_))
        common::MsgBox("InitializeWindowTitle: Invalid Individual filter settings type", common::vbCritical);
    ext_ = GetIndivSettingsFileExt(type_);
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
    const std::string stem = endsWith(text, ext_) ? text.substr(0, text.size() - ext_.size()) : text;
    okEnabled_ = !stem.empty() && IsUsableFileName(stem);
}

void MemSelectController::nameEnter(const std::string& text)
{
    nameLeft(text);
    if (okEnabled_)
        ok();
}

void MemSelectController::folderChosen()
{
    okEnabled_ = false;
    name_.clear();
}

void MemSelectController::itemSelected(const std::string& path, bool isFolder)
{
    okEnabled_ = false;
    if (isFolder)
        return;
    const std::string file = common::GetFileNameFromPath(path);
    if (!ext_.empty() && endsWith(file, ext_)) {
        name_ = file;
        okEnabled_ = true;
    }
}

void MemSelectController::ok()
{
    if (name_.empty() || ext_.empty())
        return;
    if (!endsWith(name_, ext_)) {
        if (name_.back() == '.')
            name_.pop_back();
        name_ += ext_;
    }
    const std::string path = pathInListFolder(name_);
    bool done = false;
    {
        Busy busy(hooks_);
        if (recall_) {
            // The stage's settings before the recall, so that it can be undone by name.
            const std::string backup = pathInListFolder(PreviousFilterSettingsName + ext_);
            if (path != backup)
                StoreIndivSettings(model_, limits_, backup, type_, slots_);
            done = RecallIndivSettings(model_, limits_, path, type_, slots_);
        } else {
            done = StoreIndivSettings(model_, limits_, path, type_, slots_);
        }
    }
    if (done) {
        close();
        return;
    }
    beep();
    const std::string verb = recall_ ? " recall " : " store ";
    common::MsgBox("Error" + std::string(recall_ ? " recalling " : " storing ") + name_ +
                       ".  Invalid individual filter settings file.",
                   common::vbExclamation, "Unable to" + verb + "file.");
    okEnabled_ = false;
}

void MemSelectController::cancel() { IndivMemCancelled = -1; }

} // namespace settings
