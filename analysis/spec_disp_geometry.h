// The analyser window's design places, in twips at its load size. Everything that follows the
// window's size is laid out from these; the control frames keep their size and only move.
#pragma once

#include "analysis/design_place.h"

#include <array>
#include <cstdint>

namespace analysis {

// The client area at load; the window's own scale is these many units across and down.
inline constexpr int DesignWidth = 7260;
inline constexpr int DesignHeight = 7575;

inline constexpr DesignPlace PlotDesign{480, 120, 6450, 3346};
inline constexpr int HolderDesignTop = 3900;
// Gap between the plot's bottom and the marker row's text box.
inline constexpr int PlotGapAboveMarkerRow = 46;

// The marker row under the plot, in this order: lblAxis(8), lblMarker(0), txtMarkerFreq,
// lblMarker(1), lblMarker(2), lblTrace1Mag, lblMarker(3), lblTrace2Mag, lblMarker(4),
// lblBandwidth, lblFreqUnits. It keeps its distance above the control frames.
inline constexpr std::array<DesignPlace, 11> MarkerRow{{
    {390, 3555, 180, 195},
    {960, 3555, 975, 195},
    {1980, 3510, 735, 270},
    {2760, 3555, 315, 195},
    {3090, 3540, 915, 195},
    {4095, 3510, 570, 270},
    {4710, 3555, 285, 195},
    {5025, 3510, 540, 270},
    {5625, 3555, 255, 195},
    {6195, 3555, 540, 195},
    {6840, 3555, 285, 195},
}};
inline constexpr std::size_t MarkerRowFreqBox = 2;

} // namespace analysis
