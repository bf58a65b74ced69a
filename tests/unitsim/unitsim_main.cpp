// brimvalex-unitsim: serves a simulated unit on a pseudo-terminal until stopped.
// Prints the device path to open (put it in the `ports` file, e.g. COM1=/dev/pts/7).
//   --pace            pace the wire at the rate the program set
//   --latency-us N    the unit's answer latency in microseconds
//   --version DDDDDD  the six digits of the "!VER" reply
//   --trace           print every frame in and reply out on standard error
//   --spectrum        the analyser shows a peak sweeping over noise on both traces
#include "unitsim/simulated_unit.h"
#include "unitsim/sweeping_spectrum.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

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
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--pace") {
            unit.setWirePacing(true);
        } else if (a == "--latency-us" && i + 1 < argc) {
            unit.setLatency(std::chrono::microseconds(std::atol(argv[++i])));
        } else if (a == "--version" && i + 1 < argc) {
            unit.setVersion(argv[++i]);
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--spectrum") {
            unit.setSpectrumSource(unitsim::SweepingSpectrumSource());
        } else {
            std::fprintf(stderr, "usage: %s [--pace] [--latency-us N] [--version DDDDDD] [--trace] [--spectrum]\n", argv[0]);
            return 2;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("%s\n", unit.portPath().c_str());
    std::fflush(stdout);
    std::size_t shown = 0;
    while (!stopRequested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (trace) {
            auto t = unit.trace();
            for (; shown < t.size(); ++shown)
                printEntry(t[shown]);
        }
    }
    return 0;
}
