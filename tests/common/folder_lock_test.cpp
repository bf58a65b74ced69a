// The data folder's lock. An advisory lock belongs to an open file, so a second lock object of
// this process meets the first as another copy would.
#include "common/folder_lock.h"

#include "support/file_modes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using common::FolderLock;
using Outcome = common::FolderLock::Outcome;

std::string thisHost()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

bool opensForWriting(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

class FolderLockTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;

    fs::path file() const { return dir / "brimvalex.lock"; }
    // What this process writes when it takes the lock.
    static std::string ownText() { return std::to_string(::getpid()) + "\nbrimvalex\n" + thisHost() + "\n"; }
};

// Whatever the file of a lock nobody holds says, it is taken over and rewritten, unless it names
// another machine whole: a copy there may hold it out of this machine's sight, and it stays as it is.
TEST_F(FolderLockTest, ALockNobodyHoldsIsTakenOverUnlessAnotherMachineWroteIt)
{
    struct Case {
        const char* name;
        std::optional<std::string> text;  // nothing: no file
        Outcome outcome;
        long pid;  // the owner named when the lock is not taken
        const char* host;
    };
    const std::string here = thisHost();
    const Case cases[] = {
        {"no file", std::nullopt, Outcome::owned, 0, ""},
        {"an empty file", "", Outcome::owned, 0, ""},
        {"zeros a power cut left", std::string(12, '\0'), Outcome::owned, 0, ""},
        {"cut inside the process id", "42", Outcome::owned, 0, ""},
        {"cut inside the machine's line", "4242\nbrimvalex\nelsewh", Outcome::owned, 0, ""},
        {"no process id", "\nbrimvalex\nelsewhere.example\n", Outcome::owned, 0, ""},
        {"no machine", "4242\nbrimvalex\n\n", Outcome::owned, 0, ""},
        {"a process of this machine", "4242\nbrimvalex\n" + here + "\n", Outcome::owned, 0, ""},
        {"this machine, machine and boot ids after it", "4242\nbrimvalex\n" + here + "\n3d12\n6802\n", Outcome::owned,
         0, ""},
        {"another machine", "4242\nbrimvalex\nelsewhere.example\n", Outcome::otherMachine, 4242, "elsewhere.example"},
        {"another machine, machine and boot ids after it", "77\nbrimvalex\nelsewhere.example\n3d12\n6802\n",
         Outcome::otherMachine, 77, "elsewhere.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file());
        if (c.text)
            testsupport::writeFile(file(), *c.text);
        {
            FolderLock lock(file(), "brimvalex");
            ASSERT_EQ(lock.acquire(), c.outcome);
            if (c.outcome == Outcome::owned) {
                EXPECT_EQ(testsupport::readFile(file()), ownText());
            } else {
                EXPECT_EQ(lock.owner().pid, c.pid);
                EXPECT_EQ(lock.owner().host, c.host);
            }
        }
        if (c.outcome == Outcome::owned)
            EXPECT_FALSE(fs::exists(file())) << "the lock was not given back";
        else
            EXPECT_TRUE(testsupport::readFile(file()) == *c.text) << "a lock not taken was changed";
    }
}

// A held lock is refused and left as it is, whatever its text names; once given back, the next
// start takes it.
TEST_F(FolderLockTest, AHeldLockIsRefusedUntilItIsGivenBack)
{
    auto first = std::make_unique<FolderLock>(file(), "brimvalex");
    ASSERT_EQ(first->acquire(), Outcome::owned);
    struct Case {
        const char* name;
        std::string text;
        long pid;
        const char* host;
    };
    const std::string here = thisHost();
    const Case cases[] = {
        {"its own text", ownText(), ::getpid(), here.c_str()},
        {"emptied", "", 0, ""},
        // A network file system may show a lock held on another machine.
        {"another machine's text", "4242\nbrimvalex\nelsewhere.example\n", 4242, "elsewhere.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(file(), c.text);
        FolderLock second(file(), "brimvalex");
        EXPECT_EQ(second.acquire(), Outcome::running);
        EXPECT_EQ(second.owner().pid, c.pid);
        EXPECT_EQ(second.owner().host, c.host);
        EXPECT_TRUE(testsupport::readFile(file()) == c.text);
    }
    first.reset();
    EXPECT_FALSE(fs::exists(file()));
    FolderLock next(file(), "brimvalex");
    EXPECT_EQ(next.acquire(), Outcome::owned);
    EXPECT_EQ(testsupport::readFile(file()), ownText());
}

// A file removed by hand while its copy runs may become the next copy's: the first, when it
// ends, leaves the new one in place.
TEST_F(FolderLockTest, ACopyThatEndsRemovesOnlyItsOwnFile)
{
    auto first = std::make_unique<FolderLock>(file(), "brimvalex");
    ASSERT_EQ(first->acquire(), Outcome::owned);
    fs::remove(file());
    FolderLock second(file(), "brimvalex");
    ASSERT_EQ(second.acquire(), Outcome::owned);
    first.reset();
    EXPECT_EQ(testsupport::readFile(file()), ownText());
    FolderLock third(file(), "brimvalex");
    EXPECT_EQ(third.acquire(), Outcome::running);
}

// A lock file this account cannot write, left by a copy that ran under another account, is locked
// through a read-only descriptor all the same: the first copy owns it, a second is refused, and
// the text stays as the other account wrote it (it names the copy that wrote it, not the holder).
// A file named on another machine is left to the user as when it can be written.
TEST_F(FolderLockTest, AFileThisAccountCannotWriteIsLockedAllTheSame)
{
    testsupport::FileModesHold modes;
    if (!modes.holds())
        GTEST_SKIP() << "this thread passes over file modes and cannot give that up";
    struct Case {
        const char* name;
        std::string text;
        Outcome outcome;
    };
    const Case cases[] = {
        {"a copy of this machine that died", "4242\nbrimvalex\n" + thisHost() + "\n", Outcome::owned},
        {"an empty file", "", Outcome::owned},
        {"another machine", "4242\nbrimvalex\nelsewhere.example\n", Outcome::otherMachine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file());
        testsupport::writeFile(file(), c.text);
        fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        ASSERT_FALSE(opensForWriting(file())) << "the file can still be written";
        {
            auto first = std::make_unique<FolderLock>(file(), "brimvalex");
            ASSERT_EQ(first->acquire(), c.outcome);
            if (c.outcome == Outcome::owned) {
                FolderLock second(file(), "brimvalex");
                EXPECT_EQ(second.acquire(), Outcome::running);
                EXPECT_EQ(second.owner().pid, 0) << "named the copy that wrote the file as the holder";
            } else {
                EXPECT_EQ(first->owner().pid, 4242);
                EXPECT_EQ(first->owner().host, "elsewhere.example");
            }
            EXPECT_TRUE(testsupport::readFile(file()) == c.text);
        }
        // Given back like any lock: the folder can be written, and the next start makes its own.
        EXPECT_EQ(fs::exists(file()), c.outcome != Outcome::owned);
    }
}

// Where no lock can be taken at all the outcome says so with the cause: a file that cannot even
// be read, a folder in which none can be made.
TEST_F(FolderLockTest, NoLockAtAllIsToldWithItsCause)
{
    testsupport::FileModesHold modes;
    if (!modes.holds())
        GTEST_SKIP() << "this thread passes over file modes and cannot give that up";
    testsupport::writeFile(file(), "4242\nbrimvalex\n" + thisHost() + "\n");
    fs::permissions(file(), fs::perms::none);
    {
        FolderLock lock(file(), "brimvalex");
        EXPECT_EQ(lock.acquire(), Outcome::unlockable);
        EXPECT_EQ(lock.error(), EACCES);
    }
    fs::remove(file());
    const fs::path folder = dir / "closed";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    {
        FolderLock lock(folder / "brimvalex.lock", "brimvalex");
        EXPECT_EQ(lock.acquire(), Outcome::unlockable);
        EXPECT_EQ(lock.error(), EACCES);
    }
    EXPECT_FALSE(fs::exists(folder / "brimvalex.lock"));
    fs::permissions(folder, fs::perms::owner_all);
}

} // namespace
