// Upload of a 256 KiB firmware section at 115200 baud through the firmware window's serial port to
// the simulated unit, which paces both directions at the line's rate. Prints the elapsed time divided
// by the time the section's bytes need on the wire (1 is the line's own limit).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <random>

#include "common/app_paths.h"
#include "common/message_box.h"
#include "device/firmware.h"
#include "device/window/qt_event_pump.h"
#include "device/window/serial_firmware_port.h"
#include "support/test_support.h"
#include "unitsim/simulated_unit.h"

namespace {

constexpr int kImageBytes = 256 * 1024;

std::string imageBytes(std::size_t size)
{
    std::mt19937 gen(42);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(gen() & 255);
    return bytes;
}

void BM_FirmwareSection256KiB(benchmark::State& state)
{
    unitsim::SimulatedUnit sim;
    sim.setMode(unitsim::Mode::BootLoader);
    sim.setWirePacing(true);
    testsupport::writeFile(common::programDataDir() / "ports", "COM1=" + sim.portPath() + "\n");
    const std::string image = imageBytes(kImageBytes);

    device::QtEventPump pump;
    device::SerialFirmwarePort port;
    const int blocks = kImageBytes / 128;
    // On the wire: "?M" "MDL" "YY" "OK", NAK, each block and its ACK, EOT and ACK, the checksum.
    const double wireBytes = 2 + 3 + 2 + 2 + 1 + blocks * (132.0 + 1) + 2 + 4;
    const double wireSeconds = wireBytes * 10 / device::SerialFirmwarePort::kBaudRate;
    for (auto _ : state) {
        device::PrepareComPort(port);
        if (!device::OpenComPort(port, 1)) {
            state.SkipWithError("port does not open");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool ok = device::UpdateFirmware(port, image, 0, nullptr);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        device::CloseComPort(port);
        if (!ok) {
            state.SkipWithError("upload failed");
            break;
        }
        state.SetIterationTime(elapsed.count());
        state.counters["wire_s"] = wireSeconds;
        state.counters["elapsed_over_wire"] = elapsed.count() / wireSeconds;
    }
}
BENCHMARK(BM_FirmwareSection256KiB)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    static testsupport::TempDir dataHome;
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    QCoreApplication app(argc, argv);
    common::setMessageSink([](const std::string&, int, const std::string&) { return common::vbOK; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
