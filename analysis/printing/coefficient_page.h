// The printed coefficient page: the shown taps of a stage as a step curve in a frame of its own,
// with the window's value and time labels, the filter's name, the number of taps shown, and the
// marker as a line with its time, number and value. Stand-alone it is a document of its own; in
// the report it is a section.
#pragma once

#include "analysis/printing/page_context.h"
#include "analysis/printing/print_surface.h"
#include "common/indexed_array.h"

#include <cstdint>
#include <optional>
#include <string>

namespace analysis {

using CoefficientValues = common::IndexedArray<int32_t, 0, 8191>;

// What the page reads of the coefficient window: its named controls and its state.
struct CoefficientPageView {
    bool visible = false;
    int zoomIndex = 0;           // list position of cmbZoom
    std::string cmbNumCoeffs;
    std::string cmbFilter;
    std::string lblAxisTop;      // lblAxis(0)
    std::string lblAxisBottom;   // lblAxis(2)
    std::string lblTimeSpanLeft;   // lblTimeSpan(0)
    std::string lblTimeSpanRight;  // lblTimeSpan(1)
    std::string txtMarkerTime;
    std::string txtMarkerCoef;   // the marker's coefficient: its line, and its value from the taps
    bool marker = true;          // the Marker button is down: the line and its readout are shown
    int32_t graphStartCoef = 0;  // GetGraphStartCoef
    const CoefficientValues* coefficients = nullptr;
    // What the graph says of its data: none while fresh; why it is old, or why no curve is
    // printed. Taps not drawn (never read, or read at another bandwidth) have no value readout either.
    std::optional<std::string> note;
    bool drawn = true;
};

// Geometry of the coefficient graph, from its origin.
namespace coefficient_graph {
inline constexpr double Width = 6669;
inline constexpr double Height = 2303;
inline constexpr double Zero = 1152;    // y of the value 0
inline constexpr double CurveTop = 20;
inline constexpr double CurveBottom = 2283;
} // namespace coefficient_graph

// The zoom factor of a cmbZoom list position; nothing for a position outside the list.
double CoefficientZoomFactor(int listPosition);

// True when every step printed. A hidden window prints nothing and gives True. Stand-alone, a
// graph that would run below the paper starts a new page headed with the context's page total.
bool PrintCoefficientDisplay(PrintSurface& printer, const PageContext& context, const CoefficientPageView& view,
                             bool isStandalone);

} // namespace analysis
