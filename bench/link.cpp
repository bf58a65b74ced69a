// The link against the simulated unit with the wire paced at the program's rate: one connect and
// 1000 acknowledged commands at 115200 and 9600 baud. "ratio" is the elapsed time divided by the
// time the bytes need on the wire (10 bits a byte); 1 is the wire's own limit. The program's own
// turnaround (the unit's last reply byte in, the next frame's first byte out) is given as median
// and 99th percentile in microseconds, and its CPU time as a share of the elapsed time.
#include "common/app_paths.h"
#include "device/device_comm.h"
#include "device/link_state.h"
#include "settings/config_model.h"
#include "support/test_support.h"
#include "unitsim/simulated_unit.h"
#include "unitsim/trace_figures.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

int16_t baudIndexOf(int baud)
{
    return baud == 9600 ? 0 : 4;
}

double wireSeconds(const unitsim::SimulatedUnit& unit, int baud)
{
    return static_cast<double>(unitsim::traceBytes(unit.trace())) * 10.0 / baud;
}

// CPU time of the calling thread (the program's; the unit runs on its own thread).
double threadCpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void reportTurnaround(benchmark::State& state, const unitsim::SimulatedUnit& unit, int baud)
{
    const unitsim::Turnaround t = unitsim::programTurnaround(unit.trace(), baud);
    state.counters["turn_med_us"] = t.medianUs;
    state.counters["turn_p99_us"] = t.p99Us;
}

void connectTo(const unitsim::SimulatedUnit& unit, int baud)
{
    testsupport::writeFile(common::programDataDir() / "ports", "COM1=" + unit.portPath() + "\n");
    settings::Model().ComPort = 1;
    settings::Model().BaudIndex = baudIndexOf(baud);
}

void report(benchmark::State& state, double elapsed, double wire)
{
    state.SetIterationTime(elapsed);
    state.counters["elapsed_ms"] = elapsed * 1000.0;
    state.counters["wire_ms"] = wire * 1000.0;
    state.counters["ratio"] = elapsed / wire;
}

void Connect(benchmark::State& state)
{
    const int baud = static_cast<int>(state.range(0));
    for (auto _ : state) {
        unitsim::SimulatedUnit unit;
        unit.setWirePacing(true);
        connectTo(unit, baud);
        auto start = Clock::now();
        const bool connected = device::InitComPort(true);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        unit.waitIdle(std::chrono::seconds(2));
        device::DisconnectLorn(false);
        if (!connected)
            state.SkipWithError("no connection");
        report(state, elapsed, wireSeconds(unit, baud));
    }
}

void Commands1000(benchmark::State& state)
{
    const int baud = static_cast<int>(state.range(0));
    for (auto _ : state) {
        unitsim::SimulatedUnit unit;
        unit.setWirePacing(true);
        connectTo(unit, baud);
        if (!device::InitComPort(false)) {
            state.SkipWithError("no connection");
            break;
        }
        unit.waitIdle(std::chrono::seconds(2));
        unit.clearTrace();
        const double cpuStart = threadCpuSeconds();
        auto start = Clock::now();
        for (int i = 0; i < 1000; ++i)
            device::IssueCommand(static_cast<int16_t>(i % 80), i, 2);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["cpu_pct"] = 100.0 * (threadCpuSeconds() - cpuStart) / elapsed;
        unit.waitIdle(std::chrono::seconds(2));
        reportTurnaround(state, unit, baud);
        if (!device::Link().Connected || unit.commandCount(0) != 13)
            state.SkipWithError("a command was not acknowledged");
        device::DisconnectLorn(false);
        report(state, elapsed, wireSeconds(unit, baud));
    }
}

BENCHMARK(Connect)->Arg(115200)->Arg(9600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Commands1000)->Arg(115200)->Arg(9600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A private data folder, so that the `ports` file written here never touches the user's.
    static testsupport::TempDir dataHome;
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
