// Time of a full configuration against the simulated unit pacing the wire, divided by the time
// its bytes (both ways, 10 bits each) need on the wire: 1.0 is the line's own limit. Runs the
// default model and a worst case (six PC-designed stages, both broadband stages ASIF, both
// equalisers Spectral Graphic) at 115200 and at 9600 baud, each on an idle machine and again
// beside one busy loop per core (started here), as on a loaded machine. The simulated unit's
// thread runs ahead of those loops, as hardware would: they slow the program, the terminal and
// the kernel, not the unit's own pace. The 9600 worst case takes about a minute each way; pass
// "quick" to leave it out. Also printed: the program's own turnaround (the unit's last reply byte
// in, the next frame's first byte out; median and 99th percentile) and the program's CPU time
// during the configuration as a share of its elapsed time.
#include "common/app_paths.h"
#include "config/device_shadow.h"
#include "config/device_state.h"
#include "config/link_senders.h"
#include "device/device_comm.h"
#include "device/link_state.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "support/test_support.h"
#include "unitsim/simulated_unit.h"
#include "unitsim/trace_figures.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using namespace settings;

void worstCase(ConfigModel& m)
{
    m.ChannelConfig = cmMono;
    m.NumFilters = 6;
    m.BandwidthIndex = bw8k;
    for (int s = 1; s <= 6; ++s) {
        m.StageType[s] = ftHiResGraphic;
        m.StageActive[s] = 1;
        for (int k = 0; k <= 459; ++k)
            m.HiResCurve(s, k) = k % 50 < 25 ? -10.0f * static_cast<float>(s) / 6 : 0.0f;
    }
    for (int b = 1; b <= 2; ++b) {
        m.BbType[b] = bbAsif;
        m.EqType[b] = eqSpectralGraphic;
        for (int k = 0; k <= 114; ++k)
            m.SpectralCurve(b, k) = k % 20 < 10 ? -6.0f : 0.0f;
        for (int k = 0; k < 512; ++k)
            m.Asif[b].solutionData[k] = 0.5f;
    }
}

// One loop per core that never sleeps, for as long as it lives.
class BusyLoops {
public:
    BusyLoops()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyLoops()
    {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

struct Result {
    double seconds;
    double wireSeconds;
    unitsim::Turnaround turnaround;
    double cpuShare;
};

// CPU time of the calling thread (the program's; the unit runs on its own thread).
double threadCpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

Result fullConfiguration(bool worst, int baudIndex, int baud)
{
    unitsim::SimulatedUnit unit;
    unit.setWirePacing(true);
    // The busy loops stand for other programs; starving the unit would time the fixture.
    if (!unit.keepPaceUnderLoad())
        std::fprintf(stderr, "the simulated unit's pace is not kept under load: figures include its delays\n");
    std::ofstream(common::programDataDir() / "ports") << "COM1=" << unit.portPath() << "\n";

    settings::Model() = *std::make_unique<ConfigModel>();
    config::Device() = *std::make_unique<config::DeviceState>();
    config::Shadow() = *std::make_unique<config::DeviceShadow>();
    config::Limits() = config::DspLimits{};
    settings::InitSettings(settings::Model(), config::Limits());
    if (worst)
        worstCase(settings::Model());
    settings::Model().ComPort = 1;
    settings::Model().BaudIndex = static_cast<int16_t>(baudIndex);
    if (!device::InitComPort(false)) {
        std::fprintf(stderr, "cannot connect to the simulated unit\n");
        std::exit(1);
    }
    unit.waitIdle(std::chrono::seconds(5));
    unit.clearTrace();

    const double cpuStart = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    config::ConfigureDevice(true);
    const auto end = std::chrono::steady_clock::now();
    const double cpu = threadCpuSeconds() - cpuStart;
    unit.waitIdle(std::chrono::seconds(5));

    const auto trace = unit.trace();
    device::DisconnectLorn(false);
    const double seconds = std::chrono::duration<double>(end - start).count();
    return {seconds, static_cast<double>(unitsim::traceBytes(trace)) * 10.0 / baud,
            unitsim::programTurnaround(trace, baud), cpu / seconds};
}

} // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::string(argv[1]) == "quick";
    testsupport::TempDir dataHome;
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    struct Line {
        int baudIndex, baud;
    } lines[] = {{4, 115200}, {0, 9600}};
    std::printf("%-8s %-8s %-6s %10s %10s %8s %12s %12s %8s\n", "baud", "model", "load", "elapsed s", "wire s",
                "ratio", "turn med us", "turn p99 us", "cpu %");
    for (const Line& l : lines)
        for (bool worst : {false, true})
            for (bool loaded : {false, true}) {
                if (quick && worst && l.baud == 9600)
                    continue;
                std::unique_ptr<BusyLoops> busy = loaded ? std::make_unique<BusyLoops>() : nullptr;
                const Result r = fullConfiguration(worst, l.baudIndex, l.baud);
                busy.reset();
                std::printf("%-8d %-8s %-6s %10.3f %10.3f %8.3f %12.1f %12.1f %8.1f\n", l.baud,
                            worst ? "worst" : "default", loaded ? "busy" : "idle", r.seconds, r.wireSeconds,
                            r.seconds / r.wireSeconds, r.turnaround.medianUs, r.turnaround.p99Us, 100.0 * r.cpuShare);
            }
    return 0;
}
