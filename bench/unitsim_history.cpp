// The simulated unit serving on its own (brimvalex-unitsim --trace, its printing thrown away)
// under the program's polling, as fast as the line takes it: the status request and its reply,
// over and over. Prints the command's resident memory after a warm-up and then every tenth of
// the run, with the time one thousand polls took: both stay flat. The default run is an hour of
// the program's polling (ten polls a second):
//     bench_unitsim_history [polls, default 36000]
#include "support/test_support.h"
#include "unitsim/pty_line.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string commandFrame(int cmd, int value)
{
    std::string f = "?MP";
    f += static_cast<char>(cmd & 0xFF);
    f += static_cast<char>(value & 0xFF);
    f += static_cast<char>((value >> 8) & 0xFF);
    const unsigned sum = static_cast<uint8_t>(f[3]) + static_cast<uint8_t>(f[4]) + static_cast<uint8_t>(f[5]);
    f += static_cast<char>((256 - sum % 256) % 256);
    return f;
}

long residentKb(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Reads n bytes within a few seconds; false when they did not come.
bool readReply(int fd, std::size_t n)
{
    char buf[256];
    std::size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return false;
        const ssize_t r = ::read(fd, buf, std::min(sizeof buf, n - got));
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// The status request (232) is answered with the 46 bytes of the status frame.
bool pollOnce(int fd, const std::string& request)
{
    return ::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size()) && readReply(fd, 46);
}

} // namespace

int main(int argc, char** argv)
{
    const long polls = argc > 1 ? std::atol(argv[1]) : 36000;
    int out[2];
    if (::pipe(out) != 0)
        return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = (testsupport::buildBinDir() / "brimvalex-unitsim").string();
    char trace[] = "--trace";
    char* args[] = {program.data(), trace, nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, args, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return 1;
    }
    ::close(out[1]);
    std::string path;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        path += c;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || !unitsim::setRawLine(fd, 115200)) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        ::kill(child, SIGTERM);
        return 1;
    }
    const std::string request = commandFrame(232, 0);
    const long warmUp = std::min(polls / 10, 2000L);
    for (long i = 0; i < warmUp; ++i)
        if (!pollOnce(fd, request))
            return 1;
    std::printf("%-22s resident %8ld KB\n", "after warm-up", residentKb(child));
    const long tenth = std::max(polls / 10, 1L);
    for (long done = 0; done < polls;) {
        const auto start = std::chrono::steady_clock::now();
        long n = 0;
        for (; n < tenth && done < polls; ++n, ++done)
            if (!pollOnce(fd, request))
                return 1;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("after %8ld polls    resident %8ld KB   %.1f ms per 1000 polls\n", done, residentKb(child),
                    ms * 1000 / static_cast<double>(n));
    }
    ::close(fd);
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    return 0;
}
