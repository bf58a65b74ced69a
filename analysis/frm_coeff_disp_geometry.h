// The coefficient display's design places, in twips at its load size. The graph and the marker
// row follow the window's size; the control frames keep their size and only move.
#pragma once

#include "analysis/design_place.h"

#include <array>

namespace analysis::coefdisp {

// The client area at load; the window's own scale is these many units across and down.
inline constexpr int DesignWidth = 9135;
inline constexpr int DesignHeight = 6525;

inline constexpr DesignPlace GraphDesign{600, 240, 8040, 3346};
inline constexpr DesignPlace HolderDesign{697, 4080, 7740, 1800};
inline constexpr DesignPlace ButtonsDesign{1035, 5880, 7065, 645};
// Gap between the graph's bottom and the top of txtMarkerTime.
inline constexpr int GraphGapAboveMarkerRow = 144;

// The marker row under the graph, in this order: lblTimeSpan(0), lblMarker(0), txtMarkerTime,
// lblMarker(1), lblMarker(2), txtMarkerCoef, lblMarker(3), lblMarkerValue, lblMarker(4), cmbZoom,
// lblTimeSpan(1). It keeps its distance above the control frames.
inline constexpr std::array<DesignPlace, 11> MarkerRow{{
    {360, 3765, 1140, 195},
    {1530, 3765, 480, 195},
    {2055, 3730, 750, 270},
    {2850, 3765, 450, 195},
    {3330, 3765, 900, 195},
    {4275, 3730, 540, 270},
    {4860, 3765, 510, 195},
    {5415, 3730, 705, 270},
    {6180, 3765, 510, 195},
    {6735, 3720, 780, 315},
    {7740, 3765, 1140, 195},
}};
inline constexpr std::size_t MarkerRowTimeBox = 2;

} // namespace analysis::coefdisp
