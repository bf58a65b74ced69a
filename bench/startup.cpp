// Time from starting brimvalex to its main window shown, with no unit attached and a port that
// cannot be opened. The program runs as a child process on the offscreen platform and leaves as
// soon as its window is shown (BRIMVALEX_QUIT_WHEN_SHOWN=1).
#include "support/test_support.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

static void StartUpToMainWindowShown(benchmark::State& state)
{
    testsupport::TempDir dataHome;
    std::filesystem::create_directories(dataHome / "brimvalex");
    std::ofstream(dataHome / "brimvalex" / "ports") << "COM1=/nonexistent/brimvalex-tty\n";

    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "BRIMVALEX_QUIT_WHEN_SHOWN=1",
                                    "XDG_DATA_HOME=" + dataHome.path().string(),
                                    "XDG_RUNTIME_DIR=" + dataHome.path().string()};
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        if (var.rfind("QT_QPA_PLATFORM=", 0) != 0 && var.rfind("XDG_DATA_HOME=", 0) != 0 &&
            var.rfind("XDG_RUNTIME_DIR=", 0) != 0 && var.rfind("BRIMVALEX_", 0) != 0)
            env.push_back(var);
    }
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = (testsupport::buildBinDir() / "brimvalex").string();
    char* argv[] = {program.data(), nullptr};

    // The port's reason and the message text go to standard error; keep them off the report.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawn(&child, program.c_str(), &quiet, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("cannot start brimvalex");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("brimvalex did not show its window");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(StartUpToMainWindowShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

BENCHMARK_MAIN();
