// One copy of the program owns its data folder through a lock file. The copy that runs holds an
// advisory lock (flock) on that file for as long as it runs, so a file no running copy holds is
// taken over, whatever it says: nothing (a power cut right after it was made), a cut text, or a
// process that died. A copy on another machine may hold its lock where this machine cannot see
// it (a shared home folder), so a file written there is left to the user. A file this account
// cannot write is locked through a read-only descriptor; its text then stays as it is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// What a lock file says of the copy that wrote it.
struct LockOwner {
    long pid = 0;      // 0 when the file names none
    std::string host;  // the machine it ran on
};

// The text of a lock: the process id, the program's name and the machine, one a line.
std::string lockText(long pid, std::string_view app, std::string_view host);
// The copy a lock text names; nothing for a text that is empty or cut before the machine's line ends.
std::optional<LockOwner> readLockText(std::string_view text);

// This machine's name, as the locks give it.
std::string thisMachine();

class FolderLock {
public:
    enum class Outcome {
        owned,         // this copy holds the lock
        running,       // a running copy holds it
        otherMachine,  // written on another machine, where a copy may run and hold it
        unlockable,    // the file cannot be opened, not even for reading, or locked
    };

    FolderLock(std::filesystem::path file, std::string app);
    ~FolderLock();  // an owned lock's file is removed
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Outcome acquire();
    const std::filesystem::path& file() const { return file_; }
    // The copy the file named when acquire did not get the lock (none for a file this account
    // cannot write).
    const LockOwner& owner() const { return owner_; }
    // Why the file could not be locked (an errno value).
    int error() const { return error_; }

private:
    std::filesystem::path file_;
    std::string app_;
    LockOwner owner_;
    int error_ = 0;
    int fd_ = -1;  // open while the lock is owned
};

} // namespace common
