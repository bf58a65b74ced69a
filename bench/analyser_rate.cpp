// The analyser shown for five seconds in the running program against the simulated unit, paced
// at 115200 baud and sending a sweeping peak: frames drawn per second (the window's 50 ms redraw
// makes 20) and the program's CPU time per second of wall time. Prints its figures; not a test.
#include "analysis/spec_disp.h"
#include "analysis/spectrum_plot.h"
#include "common/message_box.h"
#include "device/link_state.h"
#include "main/config_windows.h"
#include "main/master_control.h"
#include "main/master_services.h"
#include "panels/fixed/master_state.h"
#include "support/test_support.h"
#include "unitsim/simulated_unit.h"
#include "unitsim/sweeping_spectrum.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

// Paints of the plot.
class PaintCounter : public QObject {
public:
    // Counts every Paint event sent to the watched object; returning false lets each paint still
    // reach the plot.
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// CPU time of the calling thread only, which is the thread running main and the event loop.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// CPU time of the whole process, which includes the simulated unit's work as well as the event
// loop's.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

void runFor(int ms)
{
    QEventLoop loop;
    // Runs the event loop until ms milliseconds pass, so timers, link traffic and paints go on
    // meanwhile.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Static, so the temporary directory outlives the application objects; XDG_DATA_HOME then
    // gives the program a fresh data directory for this run.
    static testsupport::TempDir dataHome;
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Any message box is answered OK at once and logged to stderr, so no dialog blocks the event
    // loop during the run.
    common::setMessageSink([](const std::string& prompt, int, const std::string& title) {
        std::fprintf(stderr, "message: %s | %s\n", title.c_str(), prompt.c_str());
        return static_cast<int>(common::vbOK);
    });

    unitsim::SimulatedUnit unit;
    // Pacing holds the simulated unit to its baud rate, so spectra arrive no faster than the wire
    // would carry them.
    unit.setWirePacing(true);
    unit.setSpectrumSource(unitsim::SweepingSpectrumSource());
    std::filesystem::create_directories(dataHome / "brimvalex");
    // The ports file maps COM1 to the simulated unit's port path, so the program's connection
    // reaches the simulated unit.
    std::ofstream(dataHome / "brimvalex" / "ports") << "COM1=" << unit.portPath() << "\n";

    analysis::SpecDisp* spec = nullptr;
    // The hook keeps a pointer to the analyser window when the master control makes it, so its
    // plot can be watched later; spec stays null if none is made.
    master::Hooks().makeSpecDisplay = [&spec](master::MasterControl& m) -> std::unique_ptr<master::DisplayWindow> {
        auto d = std::make_unique<analysis::SpecDisp>(m);
        spec = d.get();
        return d;
    };
    master::MasterControl window;
    master::InstalledServices services(window);
    master::ConfigWindows windows(window);
    window.Form_Load();
    window.show();
    // Without a link or an analyser window nothing can be measured, so the run ends with exit code
    // 1.
    if (!device::Link().Connected || !spec) {
        std::fprintf(stderr, "the program did not connect to the simulated unit\n");
        return 1;
    }
    windows.ShowDisplay(2);
    runFor(1000); // settings sent, first spectra in

    PaintCounter counter;
    spec->pbxSpec->installEventFilter(&counter);
    // Commands 161 and 162 are the ones counted as spectra; the count taken before is subtracted
    // so only the measured span is reported.
    const int requestsBefore = unit.commandCount(161) + unit.commandCount(162);
    const double threadBefore = threadCpuSeconds();
    const double processBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(5000);
    // Wall time is measured rather than taken as 5 s, since the loop can overrun, and every rate
    // divides by it.
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double threadCpu = threadCpuSeconds() - threadBefore;
    const double processCpu = processCpuSeconds() - processBefore;
    const int requests = unit.commandCount(161) + unit.commandCount(162) - requestsBefore;

    std::printf("analyser shown %.2f s at %d baud\n", seconds, unit.baudRate());
    std::printf("frames drawn per second:      %.1f (redraw period 50 ms: 20)\n", counter.paints / seconds);
    std::printf("spectra received per second:  %.1f\n", requests / seconds);
    // For example, 0.4 s of thread CPU over 5 s of wall time prints 8.0 %.
    std::printf("program CPU per wall second:  %.1f %% of a core (ui thread)\n", 100.0 * threadCpu / seconds);
    std::printf("process CPU per wall second:  %.1f %% of a core (with the simulated unit)\n", 100.0 * processCpu / seconds);

    windows.ShowDisplay(0);
    // The filter is removed before the window closes, while counter is still alive.
    spec->pbxSpec->removeEventFilter(&counter);
    window.close();
    return 0;
}
