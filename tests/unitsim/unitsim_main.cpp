// brimvalex-unitsim: serves a simulated unit on a pseudo-terminal until stopped, with levels
// that move as on a unit in use (--still: the quiet unit of the tests). With --learn and SIGUSR1
// a person can watch by hand what the program keeps of filters the unit adapts.
// Prints the device path to open (put it in the `ports` file, e.g. COM1=/dev/pts/7).
#include "unitsim/living_status.h"
#include "unitsim/simulated_unit.h"
#include "unitsim/sweeping_spectrum.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {
// Frames kept while serving on its own: enough to look back on, bounded for a run of days.
constexpr std::size_t KeptTrace = 1024;

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

// Counts SIGUSR1; the main loop toggles once per signal it has not seen yet, so two signals
// close together still give two lines.
volatile std::sig_atomic_t togglesRequested = 0;
void onToggle(int) { togglesRequested = togglesRequested + 1; }

const char* const Usage =
    "usage: %s [--still] [--pace] [--latency-us N] [--version DDDDDD] [--trace] [--spectrum]\n"
    "          [--learn SECONDS]\n"
    "\n"
    "Serves a simulated Brimvale unit on a pseudo-terminal until stopped (Ctrl+C) and prints its\n"
    "path on the first line, for example /dev/pts/5. To use it, put that path in the file `ports`\n"
    "of the program's data folder (normally ~/.local/share/brimvalex/ports):\n"
    "\n"
    "    COM1=/dev/pts/5\n"
    "\n"
    "then start brimvalex with COM1 chosen in its Settings menu (the default).\n"
    "\n"
    "  --still           levels and status stay still (by default they move as on a unit in use)\n"
    "  --pace            pace the wire at the rate the program set\n"
    "  --latency-us N    the unit's answer latency in microseconds\n"
    "  --version DDDDDD  the six digits of the version reply (default 105414)\n"
    "  --trace           print every frame in and reply out on standard error\n"
    "  --spectrum        the analyser shows a peak sweeping over noise on both traces\n"
    "  --learn SECONDS   adapt every SECONDS seconds: new taps in every block the program runs\n"
    "                    adapting, and a new solution in every broadband slot whose record has\n"
    "                    adaptation on (the unit cannot tell an ASIF record from a noise record)\n"
    "\n"
    "Signal SIGUSR1 switches the unit off (it takes in nothing) and on again, for example\n"
    "kill -USR1 <pid>; each switch prints \"switched off\" or \"switched on\" on standard error.\n";

void printLearned(const unitsim::Learned& l)
{
    std::fprintf(stderr, "learned: blocks");
    for (int b : l.blocks)
        std::fprintf(stderr, " %d", b);
    std::fprintf(stderr, "%s; slots", l.blocks.empty() ? " none" : "");
    for (int s : l.asif)
        std::fprintf(stderr, " %d", s);
    std::fprintf(stderr, "%s\n", l.asif.empty() ? " none" : "");
}

void printEntry(const unitsim::TraceEntry& e)
{
    const char* dir = e.dir == unitsim::TraceEntry::Dir::In ? "in " : "out";
    std::fprintf(stderr, "%s", dir);
    if (e.kind == unitsim::TraceEntry::Kind::Command)
        std::fprintf(stderr, " command %d value %d%s", e.command, e.value, e.checksumOk ? "" : " (bad checksum)");
    else if (e.kind == unitsim::TraceEntry::Kind::Packet)
        std::fprintf(stderr, " packet %d%s", e.packet, e.checksumOk ? "" : " (bad checksum)");
    std::fprintf(stderr, " [%zu bytes]", e.bytes.size());
    for (std::size_t i = 0; i < e.bytes.size() && i < 16; ++i)
        std::fprintf(stderr, " %02X", static_cast<unsigned char>(e.bytes[i]));
    std::fprintf(stderr, "%s\n", e.bytes.size() > 16 ? " ..." : "");
}
} // namespace

int main(int argc, char** argv)
{
    unitsim::SimulatedUnit unit;
    unit.keepRecentTrace(KeptTrace);
    bool trace = false;
    bool living = true;
    std::optional<std::chrono::duration<double>> learnEvery;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf(Usage, argv[0]);
            return 0;
        } else if (a == "--still") {
            living = false;
        } else if (a == "--pace") {
            unit.setWirePacing(true);
        } else if (a == "--latency-us" && i + 1 < argc) {
            unit.setLatency(std::chrono::microseconds(std::atol(argv[++i])));
        } else if (a == "--version" && i + 1 < argc) {
            unit.setVersion(argv[++i]);
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--spectrum") {
            unit.setSpectrumSource(unitsim::SweepingSpectrumSource());
        } else if (a == "--learn" && i + 1 < argc) {
            char* end = nullptr;
            const double seconds = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(seconds > 0.0 && seconds < 1e9)) { // a span the clock can add
                std::fprintf(stderr, Usage, argv[0]);
                return 2;
            }
            learnEvery = std::chrono::duration<double>(seconds);
        } else {
            std::fprintf(stderr, Usage, argv[0]);
            return 2;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGUSR1, onToggle);
    std::printf("%s\n", unit.portPath().c_str());
    std::fflush(stdout);
    std::size_t next = 0;
    const auto started = std::chrono::steady_clock::now();
    // Different values on every run, so a value seen in a file comes from this run.
    const uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    auto nextLearn = started;
    if (learnEvery)
        nextLearn += std::chrono::duration_cast<std::chrono::steady_clock::duration>(*learnEvery);
    std::sig_atomic_t togglesDone = 0;
    while (!stopRequested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        while (togglesDone != togglesRequested) {
            ++togglesDone;
            const bool off = !unit.switchedOff();
            unit.setSwitchedOff(off);
            std::fprintf(stderr, "%s\n", off ? "switched off" : "switched on");
        }
        if (learnEvery && std::chrono::steady_clock::now() >= nextLearn) {
            // The program's record does not say whether a broadband slot is an ASIF: both are
            // named, and a slot whose record has adaptation on learns.
            const unitsim::Learned l = unit.learn(seed, {1, 2});
            if (trace)
                printLearned(l);
            nextLearn += std::chrono::duration_cast<std::chrono::steady_clock::duration>(*learnEvery);
        }
        if (living)
            unit.setStatus(unitsim::livingStatus(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()));
        if (trace)
            for (const unitsim::TraceEntry& e : unit.traceFrom(next))
                printEntry(e);
    }
    return 0;
}
