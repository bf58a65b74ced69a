// Root passes over a file's mode (the capabilities CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH): a
// file made read-only is still written. These take the two capabilities away, so that a mode
// holds for root as for any other account.
#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

namespace filemodes {

constexpr unsigned OverrideBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

inline bool capabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

inline bool setCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace filemodes

// While it lives, file modes hold for the calling thread (capabilities belong to a thread).
class FileModesHold {
public:
    FileModesHold()
    {
        __user_cap_data_struct data[2]{};
        if (!filemodes::capabilities(data))
            return;
        saved_ = data[0].effective;
        data[0].effective &= ~filemodes::OverrideBits;
        holds_ = (saved_ & filemodes::OverrideBits) == 0 || filemodes::setCapabilities(data);
        dropped_ = holds_ && (saved_ & filemodes::OverrideBits) != 0;
    }
    ~FileModesHold()
    {
        if (!dropped_)
            return;
        __user_cap_data_struct data[2]{};
        if (filemodes::capabilities(data)) {
            data[0].effective = saved_;
            filemodes::setCapabilities(data);
        }
    }
    FileModesHold(const FileModesHold&) = delete;
    FileModesHold& operator=(const FileModesHold&) = delete;

    // False where the capabilities could not be taken away.
    bool holds() const { return holds_; }

private:
    unsigned saved_ = 0;
    bool holds_ = false;
    bool dropped_ = false;
};

// For a child process before it runs a program: the program gets neither capability. Only plain
// system calls. An account other than root gets none across the run of a program anyway; root
// keeps what its bounding and inheritable sets hold. False where they stay (taking them from the
// bounding set needs CAP_SETPCAP).
inline bool dropFileModeOverrideForExec()
{
    if (::geteuid() != 0)
        return true;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        if (::prctl(PR_CAPBSET_READ, cap, 0, 0, 0) == 1 && ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0)
            return false;
    __user_cap_data_struct data[2]{};
    if (!filemodes::capabilities(data))
        return false;
    data[0].inheritable &= ~filemodes::OverrideBits;
    return filemodes::setCapabilities(data);
}

} // namespace testsupport
