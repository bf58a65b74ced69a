#include "analysis/printing/spectrum_page.h"

#include "analysis/printing/print_graph.h"
#include "analysis/printing/print_steps.h"
#include "common/numeric.h"
#include "common/widgets/stale_look.h"

namespace analysis {

namespace {

namespace g = spectrum_graph;

// Below this distance from the bottom of the printable area a trace block starts a new page.
constexpr double TraceBlockRoom = 4500;
constexpr int TraceColumn = 15;

bool nearPageEnd(const PrintSurface& printer)
{
    return printer.currentY() > printer.pageHeight() - TraceBlockRoom;
}

struct TraceBlock {
    const SpectrumBytes* bytes;
    const char* heading;
    const std::string& signal;
    const std::string& gain;
    const std::string& magnitude;
};

// x offset of analyser line k: the 460 lines over the 6400-twip curve scale.
int lineOffset(int k)
{
    return static_cast<int>(common::roundEven(k * double(g::Width) / 460));
}

void printTraceBlock(PrintSurface& printer, const PageContext& context, const SpectrumPageView& view,
                     const TraceBlock& block, PrintSteps& steps)
{
    int16_t x = 0;
    int16_t y = 0;
    steps("graph frame", [&] { PrintSpectrumGraphFrame(printer, x, y, context.topFrequency); });
    steps("trace", [&] {
        const SpectrumBytes& bytes = block.bytes ? *block.bytes : throw PrintError("no trace data");
        for (int k = 0; k <= 459; ++k)
            printer.lineTo(x + g::Left + lineOffset(k), y + SpectrumLevelToPrintY(bytes[k]));
    });
    // With the marker off its readout is left from an older spectrum: neither it nor the line is printed.
    if (view.marker)
        steps("marker", [&] {
            if (view.markerLine < 0 || view.markerLine > 459)
                throw PrintError("marker line out of range");
            const int markerX = x + g::Left + lineOffset(view.markerLine);
            printer.line(markerX, y + g::Top, markerX, y + 2864);
        });
    if (view.stale)
        steps("no reply note", [&] {
            printer.setPosition(x + g::Left + 100, y + g::Top + 100);
            printer.printLine(common::NoReplyText);
        });
    steps("heading", [&] {
        printer.setPosition(x + 500, y - 200);
        printer.printLine(block.heading + block.signal + "   Gain: " + block.gain);
    });
    if (view.marker)
        steps("marker readout", [&] {
            printer.setPosition(x + 1000, y + 3000);
            printer.printLine("Freq: " + view.txtMarkerFreq + " Hz    Mag: " + block.magnitude + " dB");
        });
    steps("averager", [&] {
        printer.setPosition(x, y + 3500);
        printer.print("Averager Mode:" + view.cmbAveragerMode, false);
        if (view.averagerMode == 1)
            printer.printLine("  (Num. Avgs = " + view.txtAverages + ")");
        else
            printer.newLine();
    });
}

void printPageStep(PrintSurface& printer, PrintSteps& steps)
{
    steps("page step", [&] {
        if (nearPageEnd(printer)) {
            printer.newPage();
            for (int i = 0; i < 2; ++i)
                printer.newLine();
        } else {
            for (int i = 0; i < 4; ++i)
                printer.newLine();
        }
        printer.tab(TraceColumn);
    });
}

} // namespace

bool PrintSpectrumAnalyzer(PrintSurface& printer, const PageContext& context, const SpectrumPageView& view,
                           bool isStandalone)
{
    if (!view.visible)
        return true;
    PrintSteps steps;
    if (isStandalone)
        PrintStandaloneOpening(printer, context, StandalonePage::Spectrum, steps);
    steps("font size", [&] { printer.setFontSize(9); });
    steps("room", [&] {
        if (nearPageEnd(printer))
            printer.newPage();
    });
    steps("first column", [&] {
        printer.newLine();
        printer.newLine();
        printer.tab(TraceColumn);
    });
    const int16_t choice = view.traceSelect;
    if (choice == 2 || choice == 0) {
        printTraceBlock(printer, context, view,
                        {view.trace2, "Blue Trace: ", view.cmbBlueSignalSelect, view.txtBlueGain, view.lblTrace2Mag}, steps);
        printPageStep(printer, steps);
    }
    if (choice == 2 || choice == 1)
        printTraceBlock(printer, context, view,
                        {view.trace1, "Yellow Trace: ", view.cmbYellowSignalSelect, view.txtYellowGain, view.lblTrace1Mag},
                        steps);
    steps("empty line", [&] { printer.newLine(); });
    if (isStandalone)
        steps("end of document", [&] { printer.endDoc(); });
    return steps.ok();
}

} // namespace analysis
