// Memory over a long session: each limiter/compressor/expander window (the general stage's and
// the equaliser's) opened, painted and closed many times, as the user does from its Config
// button. Prints the process's resident memory and the heap in use after a warm-up and at the
// end; the goal is no growth beyond a few hundred KB. Run without sanitizers (their allocator
// keeps freed memory in quarantine):
//     bench_window_churn [openings per window, default 2000] [--plain-fusion]
// --plain-fusion draws with Qt's Fusion style alone, for comparison.
#include "common/widgets/program_style.h"
#include "panels/fixed/lce_panels.h"
#include "panels/fixed/master_state.h"
#include "settings/config_model.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct Memory {
    long residentKb = 0;
    long heapKb = 0;
};

Memory memoryNow()
{
    malloc_trim(0);
    Memory m;
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    m.residentKb = resident * (sysconf(_SC_PAGESIZE) / 1024);
    m.heapKb = static_cast<long>(mallinfo2().uordblks / 1024);
    return m;
}

// One opening: the window loads, shows and paints, then closes the way OK closes it.
void openAndClose(const std::function<panels::LcePanel*()>& make)
{
    panels::LcePanel* window = make();
    window->Load();
    window->show();
    QApplication::processEvents();
    window->Unload();  // a shown window deletes itself after its unload
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

void churn(int openings)
{
    const std::function<panels::LcePanel*()> windows[] = {[] { return new panels::CtlLCE; },
                                                          [] { return new panels::CtlLCE_EQ; }};
    for (const auto& make : windows)
        for (int i = 0; i < openings; ++i)
            openAndClose(make);
}

void print(const char* when, const Memory& m)
{
    std::printf("%-28s resident %8ld KB   heap in use %8ld KB\n", when, m.residentKb, m.heapKb);
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const bool plain = argc > 2 && std::string(argv[2]) == "--plain-fusion";
    if (plain)
        QApplication::setStyle("Fusion");
    else
        QApplication::setStyle(new common::ProgramStyle);  // as the program runs
    const int openings = argc > 1 ? std::atoi(argv[1]) : 2000;
    master::State().CurrentStage = 1;
    master::State().CurrentEq = 1;
    churn(100);
    const Memory warm = memoryNow();
    print("after warm-up (100 each)", warm);
    churn(openings);
    const Memory end = memoryNow();
    print(("after " + std::to_string(openings) + " each").c_str(), end);
    std::printf("growth: resident %+ld KB, heap %+ld KB (%.2f KB per opening)\n", end.residentKb - warm.residentKb,
                end.heapKb - warm.heapKb, static_cast<double>(end.heapKb - warm.heapKb) / (2.0 * openings));
    return 0;
}
