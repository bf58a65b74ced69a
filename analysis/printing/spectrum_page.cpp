/*
 * Prints the spectrum analyser page from a SpectrumPageView. After an optional stand-alone
 * opening, it sets a 9-point font, makes room and tabs to column 15. It then prints one block per
 * selected trace, blue (trace 2) before yellow (trace 1). Each block is a chain of named
 * PrintSteps: frame, trace, marker line, note, heading, marker readout and averager line. When
 * both blocks print, a page step between them makes room for the second, and any failed step
 * leaves the page's result false.
 */
#include "analysis/printing/spectrum_page.h"

#include "analysis/printing/print_graph.h"
#include "analysis/printing/print_steps.h"
#include "analysis/rules/spectrum_math.h"
#include "common/numeric.h"

namespace analysis {

namespace {

namespace g = spectrum_graph;

// The character column that each trace block is tabbed to before it prints.
constexpr int TraceColumn = 15;

// Holds references into the view's strings and note, so a block is built only as a temporary for
// one printTraceBlock call.
struct TraceBlock {
    const SpectrumBytes* bytes;
    const char* heading;
    const std::string& signal;
    const std::string& gain;
    bool drawn;
    const std::optional<std::string>& note;
};

const SpectrumBytes& bytesOf(const TraceBlock& block)
{
    // Missing data becomes a PrintError thrown inside the step that asked for the bytes.
    return block.bytes ? *block.bytes : throw PrintError("no trace data");
}

int16_t markerLineOf(const SpectrumPageView& view)
{
    if (view.markerLine < 0 || view.markerLine > 459)
        throw PrintError("marker line out of range");
    return view.markerLine;
}

// The magnitude at the marker from the bytes the graph is drawn from: the window's readout may
// be older (it changes only while the window is shown and not minimised).
std::string magnitudeAtMarker(const SpectrumPageView& view, const TraceBlock& block)
{
    // The byte at the marker is mapped to a plot y first, and DbReadout turns that into the dB
    // text.
    return DbReadout(LevelToPlotY(bytesOf(block)[markerLineOf(view)]));
}

// x offset of analyser line k: the 460 lines over the 6400-twip curve scale.
int lineOffset(int k)
{
    // Example: k = 230 gives 230 x 6400 / 460 = 3200. k = 1 gives 13.91, rounded to 14, and halves
    // round to even.
    return static_cast<int>(common::roundEven(k * double(g::Width) / 460));
}

void printTraceBlock(PrintSurface& printer, const PageContext& context, const SpectrumPageView& view,
                     const TraceBlock& block, PrintSteps& steps)
{
    int16_t x = 0;
    int16_t y = 0;
    steps("graph frame", [&] { PrintSpectrumGraphFrame(printer, x, y, context.topFrequency); });
    // An undrawn trace, such as one read from another signal, keeps only its frame, note and
    // texts.
    if (block.drawn)
        steps("trace", [&] {
            const SpectrumBytes& bytes = bytesOf(block);
            for (int k = 0; k <= 459; ++k)
                printer.lineTo(x + g::Left + lineOffset(k), y + SpectrumLevelToPrintY(bytes[k]));
        });
    // With the marker off the window shows neither the line nor its readout: neither is printed.
    if (view.marker)
        steps("marker", [&] {
            const int markerX = x + g::Left + lineOffset(markerLineOf(view));
            // The marker runs from the plot's top down to 2864 twips below the block's origin.
            printer.line(markerX, y + g::Top, markerX, y + 2864);
        });
    if (block.note)
        steps("note", [&] {
            printer.setPosition(x + g::Left + 100, y + g::Top + 100);
            printer.printLine(*block.note);
        });
    steps("heading", [&] {
        printer.setPosition(x + 500, y - 200);
        printer.printLine(block.heading + block.signal + "   Gain: " + block.gain);
    });
    if (view.marker)
        steps("marker readout", [&] {
            printer.setPosition(x + 1000, y + 3000);
            const std::string freq = "Freq: " + view.txtMarkerFreq + " Hz";
            // Without a drawn trace no magnitude is read, and only the frequency is printed.
            printer.printLine(block.drawn ? freq + "    Mag: " + magnitudeAtMarker(view, block) + " dB" : freq);
        });
    steps("averager", [&] {
        printer.setPosition(x, y + 3500);
        printer.print("Averager Mode:" + view.cmbAveragerMode, false);
        // Only mode 1 appends the average count. The other modes end the line that print left open
        // with newLine.
        if (view.averagerMode == 1)
            printer.printLine("  (Num. Avgs = " + view.txtAverages + ")");
        else
            printer.newLine();
    });
}

void printPageStep(PrintSurface& printer, const PageContext& context, PrintSteps& steps)
{
    steps("page step", [&] {
        // Prints 2 blank lines when MakeRoomForGraph returns true and 4 otherwise, then tabs so
        // the next block starts in the trace column.
        const int emptyLines = MakeRoomForGraph(printer, context) ? 2 : 4;
        for (int i = 0; i < emptyLines; ++i)
            printer.newLine();
        printer.tab(TraceColumn);
    });
}

} // namespace

bool PrintSpectrumAnalyzer(PrintSurface& printer, const PageContext& context, const SpectrumPageView& view,
                           bool isStandalone)
{
    // A hidden window runs no steps at all, so nothing is printed and the result is True.
    if (!view.visible)
        return true;
    PrintSteps steps;
    if (isStandalone)
        PrintStandaloneOpening(printer, context, StandalonePage::Spectrum, steps);
    steps("font size", [&] { printer.setFontSize(9); });
    // The result is ignored here, unlike in the page step between the two blocks.
    steps("room", [&] { MakeRoomForGraph(printer, context); });
    steps("first column", [&] {
        printer.newLine();
        printer.newLine();
        printer.tab(TraceColumn);
    });
    const int16_t choice = view.traceSelect;
    // traceSelect 0 prints blue only, 1 yellow only, 2 both; any other value prints neither graph.
    const bool blue = choice == 2 || choice == 0;
    const bool yellow = choice == 2 || choice == 1;
    if (blue) {
        printTraceBlock(printer, context, view,
                        {view.trace2, "Blue Trace: ", view.cmbBlueSignalSelect, view.txtBlueGain, view.trace2Drawn,
                         view.trace2Note},
                        steps);
        // The step makes room for the yellow graph: without one it would head a page that
        // stays empty.
        if (yellow)
            printPageStep(printer, context, steps);
    }
    if (yellow)
        printTraceBlock(printer, context, view,
                        {view.trace1, "Yellow Trace: ", view.cmbYellowSignalSelect, view.txtYellowGain, view.trace1Drawn,
                         view.trace1Note},
                        steps);
    // A blank line separates the page from whatever follows it in the report.
    steps("empty line", [&] { printer.newLine(); });
    if (isStandalone)
        steps("end of document", [&] { printer.endDoc(); });
    return steps.ok();
}

} // namespace analysis
