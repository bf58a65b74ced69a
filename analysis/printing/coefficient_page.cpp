/*
 * Prints the coefficient window as a framed step curve on a PrintSurface. PrintCoefficientDisplay
 * reads only a CoefficientPageView and a PageContext. It runs each part of the page as a named
 * step of PrintSteps and returns steps.ok(). The frame, labels and names always print. The curve,
 * the marker line with its readout and the note print only when the view says so. The helpers
 * throw PrintError on an unreadable coefficient count or marker number, or on a missing buffer.
 */
#include "analysis/printing/coefficient_page.h"

#include "analysis/printing/print_graph.h"
#include "analysis/printing/print_steps.h"
#include "analysis/rules/coef_view.h"
#include "common/number_text.h"
#include "common/numeric.h"

#include <algorithm>
#include <array>

namespace analysis {

namespace {

namespace c = coefficient_graph;

// This is the tab column where the graph's left edge starts; the origin step reads the position
// after this tab.
constexpr int GraphColumn = 15;

void printAt(PrintSurface& printer, double x, double y, const std::string& text)
{
    printer.setPosition(x, y);
    printer.printLine(text);
}

// A solid rectangle of c::Width by c::Height is drawn from (x, y), then dotted grid lines. The
// style goes back to solid at the end so later lines print solid.
void printFrameAndGrid(PrintSurface& printer, int16_t x, int16_t y)
{
    printer.setLineStyle(LineStyle::Solid);
    printer.line(x, y, x, y + c::Height);
    printer.line(x, y + c::Height, x + c::Width, y + c::Height);
    printer.line(x + c::Width, y + c::Height, x + c::Width, y);
    printer.line(x + c::Width, y, x, y);
    printer.setLineStyle(LineStyle::Dotted);
    static constexpr std::array<int, 9> rows{230, 461, 691, 922, 1152, 1382, 1613, 1843, 2074};
    for (int row : rows)
        printer.line(x + 10, y + row, x + 6665, y + row);
    printer.line(x + 3338, y, x + 3338, y + c::Height);
    printer.setLineStyle(LineStyle::Solid);
}

// The number of coefficients shown; below 1 it is no number to divide by.
int16_t shownCount(const CoefficientPageView& view)
{
    // Text such as "0", "-3" or "abc" throws, so printCurve and printMarker never divide by a
    // count below 1.
    const auto n = common::parseInt16(view.cmbNumCoeffs);
    if (!n || *n < 1)
        throw PrintError("no number of coefficients: \"" + view.cmbNumCoeffs + "\"");
    return *n;
}

// Each tap from s to s + n is drawn as a level step one column wide, with the column width w =
// c::Width / n (100 taps give 66.69). A tap's y is Zero - zoom * value / 65536 * 9. With value
// 65536 and zoom 1 that is 1143. With zoom 200 it is -648, which is clamped to CurveTop.
void printCurve(PrintSurface& printer, int16_t x, int16_t y, const CoefficientPageView& view, double zoom)
{
    const CoefficientValues& values = view.coefficients ? *view.coefficients : throw PrintError("no coefficients");
    const int32_t n = shownCount(view);
    const int32_t s = view.graphStartCoef;
    const float w = static_cast<float>(c::Width / n);
    printer.setPosition(x, y + c::Zero);
    for (int32_t i = s; i <= s + n; ++i) {
        // This check keeps the loop from indexing past the buffer's last index.
        if (i > values.hi)
            break;  // the riser past the last tap
        double d = c::Zero - zoom * static_cast<double>(values[i]) / 65536 * 9;
        d = std::clamp(d, c::CurveTop, c::CurveBottom);
        const float curveY = static_cast<float>(y + d);
        printer.lineTo(static_cast<float>(x + w * float(i - s)), curveY);
        // The last tap, s + n, gives only the riser to its level and no step after it.
        if (i != s + n)
            printer.lineTo(static_cast<float>(x + w * float(i - s + 1)), curveY);
    }
}

int32_t markerCoefficient(const CoefficientPageView& view)
{
    // Unparsable text throws.
    const auto coefficient = common::parseInt32(view.txtMarkerCoef);
    if (!coefficient)
        throw PrintError("no marker coefficient: \"" + view.txtMarkerCoef + "\"");
    return *coefficient;
}

// The value at the marker from the taps the curve is drawn from: the window's readout may be
// older (it changes only while the window is shown and not minimised).
std::string markerValue(const CoefficientPageView& view)
{
    const CoefficientValues& values = view.coefficients ? *view.coefficients : throw PrintError("no coefficients");
    return FormatMarkerValue(CoefValue(values[markerCoefficient(view)]));
}

void printMarker(PrintSurface& printer, int16_t x, int16_t y, const CoefficientPageView& view)
{
    const float w = static_cast<float>(c::Width / shownCount(view));
    // The marker is placed in the middle of its column. With w = 66.69 and a marker 10 taps past
    // the start, markerX is x + 700.245.
    const float m = static_cast<float>(markerCoefficient(view) - view.graphStartCoef);
    const float markerX = static_cast<float>(x + w * m + w / 2);
    printer.line(markerX, y, markerX, y + c::Height);
}

} // namespace

double CoefficientZoomFactor(int listPosition)
{
    // Example: list position 3 gives 10. Positions -1 or 8 throw.
    static constexpr std::array<double, 8> factors{1, 2, 5, 10, 20, 50, 100, 200};
    if (listPosition < 0 || listPosition >= int(factors.size()))
        throw PrintError("zoom list position out of range: " + std::to_string(listPosition));
    return factors[static_cast<std::size_t>(listPosition)];
}

bool PrintCoefficientDisplay(PrintSurface& printer, const PageContext& context, const CoefficientPageView& view,
                             bool isStandalone)
{
    // A hidden window prints nothing and counts as a success.
    if (!view.visible)
        return true;
    PrintSteps steps;
    if (isStandalone) {
        PrintStandaloneOpening(printer, context, StandalonePage::Coefficients, steps);
        // In the report the report's own room test has kept the lines for the graph.
        steps("room", [&] { MakeRoomForGraph(printer, context); });
    }
    steps("first column", [&] {
        printer.newLine();
        printer.newLine();
        printer.tab(GraphColumn);
    });
    // The origin step fills these from the printer's position after the tab, so every later step
    // is placed relative to it.
    int16_t x = 0;
    int16_t y = 0;
    steps("origin", [&] {
        x = common::roundToInt16(printer.currentX());
        y = common::roundToInt16(printer.currentY());
    });
    steps("frame", [&] {
        printFrameAndGrid(printer, x, y);
        printAt(printer, x - 300, y + 1050, "0");
        printAt(printer, x - 700, y, view.lblAxisTop);
        printAt(printer, x - 700, y + 2100, view.lblAxisBottom);
    });
    // This stays 1 until the zoom step sets it.
    double zoom = 1;
    steps("zoom", [&] { zoom = CoefficientZoomFactor(view.zoomIndex); });
    steps("time labels", [&] {
        printAt(printer, x, y + 2400, view.lblTimeSpanLeft);
        printAt(printer, x + 6200, y + 2400, view.lblTimeSpanRight);
    });
    // With the marker off the window shows neither the line nor its readout: neither is printed.
    if (view.marker)
        steps("marker readout", [&] {
            const std::string where = "Time: " + view.txtMarkerTime + " msec  (Coeff # " + view.txtMarkerCoef + ")";
            // The value is added only for drawn taps. Taps that are not drawn give the position
            // alone.
            printAt(printer, x + 900, y + 2700, view.drawn ? where + "  Value: " + markerValue(view) : where);
        });
    steps("names", [&] {
        printAt(printer, x, y - 200, view.cmbFilter);
        printAt(printer, x + 3000, y - 200, "# of Coefs Displayed: " + view.cmbNumCoeffs);
    });
    if (view.drawn)
        steps("curve", [&] { printCurve(printer, x, y, view, zoom); });
    if (view.marker)
        steps("marker", [&] { printMarker(printer, x, y, view); });
    if (view.note)
        steps("note", [&] { printAt(printer, x + 100, y + 100, *view.note); });
    steps("end", [&] {
        printer.setPosition(x, y + 2500);
        printer.newLine();
        printer.newLine();
    });
    // Only a stand-alone page ends the document; in the report the section leaves the document
    // open.
    if (isStandalone)
        steps("end of document", [&] { printer.endDoc(); });
    return steps.ok();
}

} // namespace analysis
