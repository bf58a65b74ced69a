// What the file dialogs ("Select Memory", "Open Setup File", "Save Setup File") decide, kept
// apart from their windows: the name box rules, when OK is enabled, the path OK acts on, the
// file routine it runs and the message a failure gives. The window forwards its events here and
// shows name() and okEnabled() afterwards.
#pragma once

#include "settings/indiv_settings.h"

#include <cstdint>
#include <functional>
#include <string>

namespace config {
struct DspLimits;
}

namespace settings {

struct ConfigModel;

// What a controller asks of its window.
struct FileDialogHooks {
    std::function<void()> beep;
    std::function<void(bool on)> busy;  // the hourglass pointer
    std::function<void()> close;        // the request is done: close the dialog
};

// True when the program's files (Windows-1252) can hold every character of text; otherwise a
// message names the first one that cannot, as part of what ("description", "folder name").
bool AcceptWritableText(const std::string& text, const std::string& what);
// The same for a path, which must also come back exactly: a double quote is refused too.
bool AcceptWritablePath(const std::string& path, const std::string& what);

// A name a file can have here: IsValidFileName, and neither "." nor "..".
bool IsUsableFileName(const std::string& name);

class FileDialogController {
public:
    explicit FileDialogController(FileDialogHooks hooks) : hooks_(std::move(hooks)) {}
    virtual ~FileDialogController() = default;

    // The folder the dialogs open on: the working folder, or the program data folder.
    static std::string startFolder(const ConfigModel& m);

    const std::string& name() const { return name_; }
    bool okEnabled() const { return okEnabled_; }
    // The folder the file list shows; OK's path is built in it.
    void setListFolder(const std::string& folder) { listFolder_ = folder; }
    const std::string& listFolder() const { return listFolder_; }

    // A key released in the name box other than Enter.
    virtual void nameKeyReleased(const std::string& text) = 0;
    virtual void nameEnter(const std::string& text) = 0;
    // The name box lost the focus: OK is enabled for any usable name, the empty one included
    // (OK then does nothing).
    void nameLeft(const std::string& text);
    // A folder picked in the tree or the combo box.
    virtual void folderChosen() {}
    virtual void itemSelected(const std::string& path, bool isFolder) = 0;
    // Double click or Enter on a list item: true when it was a file and OK was pressed, so
    // that the list's own action is dropped.
    bool itemOpened(const std::string& path, bool isFolder);
    virtual void ok() = 0;

protected:
    std::string pathInListFolder(const std::string& name) const;
    void beep() const;
    void close() const;

    class Busy {
    public:
        explicit Busy(const FileDialogHooks& hooks);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        const FileDialogHooks& hooks_;
    };

    FileDialogHooks hooks_;
    std::string name_;
    bool okEnabled_ = false;
    std::string listFolder_;
};

// ---- "Select Memory" ---------------------------------------------------------------------------

// The requests to the "Select Memory" dialog, set by the window that shows it.
inline constexpr int16_t imrStore = 0;
inline constexpr int16_t imrRecall = 1;
extern int16_t IndivMemRecall;     // any value but imrStore asks for a recall
extern int16_t IndivMemType;       // IndivSettingsType
extern int16_t IndivMemCancelled;  // -1 unless the request was carried out

class MemSelectController : public FileDialogController {
public:
    // Takes the request from IndivMemRecall and IndivMemType and clears IndivMemCancelled.
    MemSelectController(ConfigModel& m, const config::DspLimits& limits, const CurrentSlots& slots,
                        FileDialogHooks hooks);

    std::string caption() const;
    const std::string& extension() const { return ext_; }
    std::string listPattern() const { return "*" + ext_; }
    bool recall() const { return recall_; }

    void nameKeyReleased(const std::string& text) override;
    void nameEnter(const std::string& text) override;
    void folderChosen() override;
    void itemSelected(const std::string& path, bool isFolder) override;
    void ok() override;
    // Cancel, the title bar or Escape, as the dialog closes: the caller sees the request
    // cancelled.
    void cancel();

private:
    // Beeps and says why the recall or store failed; OK is disabled.
    // why: the reason a recall's read failed, added as a line of its own.
    void refuse(IndivStoreResult result, const std::string& why = {});

    ConfigModel& model_;
    const config::DspLimits& limits_;
    CurrentSlots slots_;
    int16_t type_;
    bool recall_;
    std::string ext_;
};

// ---- "Open Setup File" and "Save Setup File" ---------------------------------------------------

// The path of the setup file last opened or saved through these dialogs ("" until then); it
// keeps a path whose open or save failed, so that the save dialog proposes it next time.
std::string& CurrentSetupPath();

// What the setup dialogs ask of the main window; the main window installs them.
struct SetupDialogHost {
    std::function<void(const std::string& caption)> setCaption;
    std::function<void(bool refresh)> queueRefresh;  // run a full configuration when next active
};
SetupDialogHost& setupDialogHost();

// The main window's caption for a setup file.
std::string MainCaptionFor(const std::string& fileName);

// The name box, list and description rules both setup dialogs share.
class SetupFileController : public FileDialogController {
public:
    SetupFileController(ConfigModel& m, const config::DspLimits& limits, FileDialogHooks hooks);

    // The main window this dialog reports to (the installed one unless set).
    void setHost(SetupDialogHost host) { host_ = std::move(host); }

    const std::string& description() const { return description_; }
    void setDescription(const std::string& text) { description_ = text; }

    // Drops ".jvx" (any letter case) before judging the name.
    void nameKeyReleased(const std::string& text) override;
    // Enter only judges the whole name; it does not press OK.
    void nameEnter(const std::string& text) override;
    // A file shows its description; OK is enabled when its header reads.
    void itemSelected(const std::string& path, bool isFolder) override;

protected:
    // Beeps and shows an exclamation box; OK is disabled.
    void refuse(const std::string& text, const std::string& title);
    void done(const std::string& fileName);

    ConfigModel& model_;
    const config::DspLimits& limits_;
    SetupDialogHost host_;
    std::string description_;
};

// "Open Setup File": loads a setup into the model.
class RecSetController : public SetupFileController {
public:
    RecSetController(ConfigModel& m, const config::DspLimits& limits, FileDialogHooks hooks);
    void folderChosen() override;
    void ok() override;
};

// "Save Setup File": saves the model with a description and the protect flag.
class StoSetController : public SetupFileController {
public:
    StoSetController(ConfigModel& m, const config::DspLimits& limits, FileDialogHooks hooks);
    bool protect() const { return protect_; }
    void setProtect(bool on) { protect_ = on; }
    void ok() override;

private:
    // False when the existing file at path must not be replaced (the user was told why).
    bool mayReplace(const std::string& path, const std::string& fileName);
    bool protect_ = false;
};

} // namespace settings
