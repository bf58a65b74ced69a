/*
 * Draws the report's curve graphs at the print position. Each public function tabs to column 15 to
 * fix the graph's origin, draws a frame, then a curve or trace, and ends below the graph through
 * finishGraph, which also ends the document when standalone. Graph curves come from the
 * configuration model as dB values mapped by config::DbToGraphY, while the ASIF trace's level
 * bytes are scaled here. Every drawing action runs as a named PrintSteps step, and each function
 * returns steps.ok().
 */
#include "analysis/printing/report_graphs.h"

#include "analysis/printing/print_graph.h"
#include "analysis/printing/print_steps.h"
#include "common/number_text.h"
#include "common/numeric.h"
#include "config/level_conversions.h"
#include "device/link_state.h"
#include "panels/spectral/asif_axes.h"
#include "panels/spectral/sif_curve.h"
#include "settings/config_model.h"
#include "settings/defaults.h"

#include <algorithm>

namespace analysis {

namespace {

namespace g = spectrum_graph;

// Character column of the graph's top-left corner; tab goes to the next line when the position is
// already past it.
constexpr int GraphColumn = 15;
constexpr double AsifLabelStep = 276.5;  // the eleven axis labels over the plot's height
// Height in twips that the ASIF trace's y values span: ten label steps of 276.5 make 2765.
constexpr float AsifAxisHeight = 2765;

// All coordinates of one graph are offsets from this point, rounded to whole twips.
struct Origin {
    int16_t x = 0;
    int16_t y = 0;
};

// The origin is wherever the print position lands after the tab, so the graph follows the text
// printed before it.
Origin startGraph(PrintSurface& printer)
{
    printer.tab(GraphColumn);
    return {common::roundToInt16(printer.currentX()), common::roundToInt16(printer.currentY())};
}

// Moves to the first point, then draws to each following one.
template <class PointX, class PointY> void drawCurve(PrintSurface& printer, Origin o, int last, PointX px, PointY py)
{
    // The first point is reached with setPosition, not a line, so no segment joins the previous
    // print position to the curve; last is an index, so 459 draws 460 points.
    printer.setPosition(o.x + px(0), o.y + py(0));
    for (int k = 1; k <= last; ++k)
        printer.lineTo(o.x + px(k), o.y + py(k));
}

// The end position is endY twips below the origin, then emptyLines blank lines. Both moves, and
// endDoc for a standalone graph, run as steps, so their failures count in steps.ok().
void finishGraph(PrintSurface& printer, Origin o, double endY, int emptyLines, bool standalone, PrintSteps& steps)
{
    steps("end", [&] {
        printer.setPosition(o.x, o.y + endY);
        for (int i = 0; i < emptyLines; ++i)
            printer.newLine();
    });
    if (standalone)
        steps("end of document", [&] { printer.endDoc(); });
}

// The dotted rows under the eleven axis labels (the frame's own lines top and bottom), then the
// frequency columns of the spectrum grid.
void printAsifGrid(PrintSurface& printer, Origin o)
{
    // The dotted style stays set for the grid's rows and for whatever PrintGraphColumns draws.
    printer.setLineStyle(LineStyle::Dotted);
    // Rows 1 to 9 only: rows 0 and 10 coincide with the frame's top and bottom edges.
    for (int k = 1; k <= 9; ++k) {
        // For example, k = 1 lies 276.5 twips below the plot's top.
        const double rowY = o.y + g::Top + AsifLabelStep * k;
        printer.line(o.x + g::Left, rowY, o.x + 6938, rowY);
    }
    PrintGraphColumns(printer, o.x, o.y);
}

// y of each trace line below the plot's top: the level of byte b is peak - b x fetchedRange / 255,
// placed on an axis of axisRange dB below top; 255 lies below the range.
float asifTraceY(uint8_t b, float peak, int16_t fetchedRange, float top, int16_t axisRange)
{
    // Byte 255 puts the point on the bottom edge of the axis.
    if (b == 255)
        return AsifAxisHeight;
    // Example: b = 51, fetchedRange = 50 and peak = top give 51 x 50 / 255 = 10 dB below top, and
    // 10 x 2765 / 100 = 276.5 twips, exactly one label step down.
    float y = (float(b) * float(fetchedRange) / 255 + (top - peak)) * AsifAxisHeight / float(axisRange);
    // Levels above the axis top or below its range are held on the plot's edge.
    common::ClampSingle(y, 0, AsifAxisHeight);
    return y;
}

// The level labels from the trace's peak, the frequency labels and the trace itself.
void printAsifTrace(PrintSurface& printer, Origin o, const std::string& topFrequency,
                    const device::AsifFilterTrace& trace, PrintSteps& steps)
{
    const int16_t axisRange = AsifReportRange;
    // The axis top is derived from the trace's own peak, so the 100 dB axis is placed relative to
    // that peak.
    const float top = panels::GetPeakFilterTraceValue(trace.peak, axisRange);
    steps("axis labels", [&] {
        printer.setLineStyle(LineStyle::Solid);
        // Eleven labels run from top - 100 to top, one every 276.5 twips, starting level with the
        // origin.
        const auto labels = panels::LabelAxes(top - axisRange, top);
        for (int k = 0; k <= 10; ++k) {
            printer.setPosition(o.x, o.y + AsifLabelStep * k);
            printer.printLine(labels[static_cast<std::size_t>(k)]);
        }
    });
    steps("frequency labels", [&] {
        printer.setPosition(o.x + 480, o.y + g::FrequencyLabelY);
        printer.printLine("0");
        printer.setPosition(o.x + 6500, o.y + g::FrequencyLabelY);
        printer.printLine(topFrequency + " Hz");
    });
    steps("trace", [&] {
        // The trace's y values are offset by g::Top, so they lie inside the frame.
        drawCurve(
            printer, o, 459, [](int k) { return settings::SifCurveX()[k]; },
            [&](int k) { return g::Top + asifTraceY(trace.levels[k], trace.peak, trace.range, top, axisRange); });
    });
}

} // namespace

// Example: 44100 Hz gives 44100 x 460 / 1024 = 19810.55, printed with no decimals.
std::string CurveBandwidthText(float sampleRate)
{
    return common::formatFixed(double(sampleRate) * 460 / 1024, 0);
}

// The equaliser draws points 0..114 of SpectralCurve on SpectralCurveX. Any other index draws
// points 0..459 of HiResCurve on HiResCurveX.
bool PrintCurveGraph(PrintSurface& printer, const ReportGraphSource& source, bool standalone, int16_t index,
                     bool isEqualizer)
{
    PrintSteps steps;
    Origin o;
    // If this step fails, o keeps its zero default for the later steps.
    steps("origin", [&] { o = startGraph(printer); });
    steps("graph frame", [&] { PrintSpectrumGraphFrame(printer, o.x, o.y, source.topFrequency); });
    // The bandwidth line is printed wherever the frame left the print position.
    steps("bandwidth", [&] { printer.printLine(CurveBandwidthText(source.sampleRate) + " Hz"); });
    steps("curve", [&] {
        const settings::ConfigModel& m = source.model;
        if (isEqualizer)
            drawCurve(
                printer, o, 114, [](int k) { return settings::SpectralCurveX()[k]; },
                [&](int k) { return config::DbToGraphY(m.SpectralCurve(index, k)); });
        else
            drawCurve(
                printer, o, 459, [](int k) { return settings::HiResCurveX()[k]; },
                [&](int k) { return config::DbToGraphY(m.HiResCurve(index, k)); });
    });
    // These graphs end 2670 twips below the origin, followed by two blank lines.
    finishGraph(printer, o, 2670, 2, standalone, steps);
    return steps.ok();
}

bool PrintSifGraph(PrintSurface& printer, const ReportGraphSource& source, bool standalone, int16_t stage)
{
    PrintSteps steps;
    Origin o;
    steps("origin", [&] { o = startGraph(printer); });
    steps("graph frame", [&] { PrintSpectrumGraphFrame(printer, o.x, o.y, source.topFrequency); });
    steps("curve", [&] {
        // The stage's response at its amount, as the window's trace draws it.
        const settings::ConfigModel& m = source.model;
        // The span takes SifLines values starting at the stage's element 0, so these must lie next
        // to each other in the model. BlockAtten gives the stage's amount.
        const panels::SifTrace levels = panels::SifShapeDb(
            std::span<const float, panels::SifLines>(&m.SifCurve(stage, 0), panels::SifLines), m.BlockAtten[stage]);
        drawCurve(
            printer, o, 459, [](int k) { return settings::SifCurveX()[k]; },
            [&](int k) { return config::DbToGraphY(levels[static_cast<std::size_t>(k)]); });
    });
    // The SIF graph is taller than the curve graph: it ends 3065 twips down with one blank line.
    finishGraph(printer, o, 3065, 1, standalone, steps);
    return steps.ok();
}

bool PrintAsifGraph(PrintSurface& printer, const ReportGraphSource& source, bool standalone, int16_t broadband,
                    const device::AsifFilterTrace* trace)
{
    PrintSteps steps;
    Origin o;
    steps("origin", [&] { o = startGraph(printer); });
    steps("graph frame", [&] {
        PrintGraphFrame(printer, o.x, o.y);
        printAsifGrid(printer, o);
    });
    // A slot outside 1..2 becomes a failing "trace" step. The frame still prints, but the function
    // cannot return True.
    if (broadband < 1 || broadband > 2)
        steps("trace", [&] { throw PrintError("no broadband stage " + std::to_string(broadband)); });
    else if (trace && trace->slot == broadband && trace->range > 0)
        printAsifTrace(printer, o, source.topFrequency, *trace, steps);
    else
        steps("no trace note", [&] {
            // Resets the solid style after the grid's dotted one, just as the trace path does
            // before its labels.
            printer.setLineStyle(LineStyle::Solid);
            printer.setPosition(o.x + g::Left + 100, o.y + g::Top + 100);
            printer.printLine(AsifNoTraceText);
        });
    // The ASIF graph ends like the SIF graph: 3065 twips down, then one blank line.
    finishGraph(printer, o, 3065, 1, standalone, steps);
    return steps.ok();
}

} // namespace analysis
