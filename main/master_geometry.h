// The main window's geometry table: every control's place in its parent, in twips. The frames
// fill the client area below the menu bar (11415 x 7830 twips); controls of the stage frames
// sit at the same place in each frame of their kind, so they appear once, without an index.
#pragma once

#include "main/twips.h"

#include <array>
#include <string_view>

namespace master {

inline constexpr int MasterClientWidth = 11415;
inline constexpr int MasterClientHeight = 7830;

inline constexpr std::array MasterGeometry = {
    // client area
    TwipsPlace{"fraInput", 90, 0, 1995, 7755},
    TwipsPlace{"fraConfig", 2220, 0, 2265, 2025},
    TwipsPlace{"Image2", 2340, 2160, 2040, 1200},
    TwipsPlace{"Image3", 2400, 3450, 1920, 600},
    TwipsPlace{"btnProcEnabled", 2280, 4140, 2160, 675},
    TwipsPlace{"btnAdaptEnabled", 2280, 4980, 2160, 405},
    TwipsPlace{"btnClearAll", 2280, 5430, 2160, 405},
    TwipsPlace{"fraVisualization", 2220, 5910, 2265, 1845},
    TwipsPlace{"Frame1", 4620, 0, 4545, 4815},
    TwipsPlace{"fraBroadbandStages", 4620, 4875, 4545, 1395},
    TwipsPlace{"fraEqualizerStages", 4620, 6360, 4545, 1395},
    TwipsPlace{"fraOutput", 9330, 0, 1995, 6270},
    TwipsPlace{"Frame6", 9330, 6360, 1995, 1395},

    // fraInput
    TwipsPlace{"lblLeftIn", 255, 270, 615, 210},
    TwipsPlace{"lblRightIn", 1110, 270, 615, 210},
    TwipsPlace{"sldrLevel(0)", 75, 690, 300, 4000},
    TwipsPlace{"lbInputLeft", 390, 690, 345, 4000},
    TwipsPlace{"inputScale", 750, 690, 480, 4000},  // LeftBarGraphLabel(0..14), at their levels
    TwipsPlace{"lbInputRight", 1245, 690, 345, 4000},
    TwipsPlace{"sldrLevel(1)", 1605, 690, 300, 4000},
    TwipsPlace{"lblSwap", 315, 480, 1365, 195},
    TwipsPlace{"txtGain(0)", 150, 4755, 690, 285},
    TwipsPlace{"lblGain", 855, 4800, 285, 195},
    TwipsPlace{"txtGain(1)", 1155, 4755, 690, 285},
    TwipsPlace{"btnZeroInputLevel(0)", 150, 5085, 690, 300},
    TwipsPlace{"btnZeroInputLevel(1)", 1155, 5085, 690, 300},
    TwipsPlace{"fraLimiter", 90, 5505, 1815, 1035},
    TwipsPlace{"fraIHPF", 90, 6615, 1815, 1035},
    // fraLimiter, fraIHPF
    TwipsPlace{"btnLimiter", 120, 375, 765, 480},
    TwipsPlace{"btnLimiterConfig", 930, 375, 765, 480},
    TwipsPlace{"btnIhpf", 120, 375, 765, 480},
    TwipsPlace{"btnIhpfConfig", 930, 375, 765, 480},

    // fraConfig
    TwipsPlace{"Label1", 120, 270, 2025, 225},
    TwipsPlace{"cmbBandwidth", 120, 510, 2025, 330},
    TwipsPlace{"Label2", 120, 1020, 2025, 225},
    TwipsPlace{"cmbConfig", 120, 1260, 2025, 330},

    // fraVisualization
    TwipsPlace{"btnCoeffDisplay", 120, 330, 2025, 615},
    TwipsPlace{"btnSpecAnalyzer", 120, 1065, 2025, 615},

    // Frame1
    TwipsPlace{"Label3", 225, 255, 4095, 210},
    TwipsPlace{"optNumFilters(0)", 225, 495, 630, 240},
    TwipsPlace{"optNumFilters(1)", 915, 495, 630, 240},
    TwipsPlace{"optNumFilters(2)", 1605, 495, 630, 240},
    TwipsPlace{"optNumFilters(3)", 2295, 495, 630, 240},
    TwipsPlace{"optNumFilters(4)", 2985, 495, 630, 240},
    TwipsPlace{"optNumFilters(5)", 3675, 495, 630, 240},
    TwipsPlace{"fraStage(1)", 225, 780, 1935, 1290},
    TwipsPlace{"fraStage(2)", 225, 2070, 1935, 1290},
    TwipsPlace{"fraStage(3)", 225, 3360, 1935, 1290},
    TwipsPlace{"fraStage(4)", 2385, 780, 1935, 1290},
    TwipsPlace{"fraStage(5)", 2385, 2070, 1935, 1290},
    TwipsPlace{"fraStage(6)", 2385, 3360, 1935, 1290},
    TwipsPlace{"lblOversizeFilters(0)", 225, 4635, 1935, 165},
    TwipsPlace{"lblOversizeFilters(1)", 2385, 4635, 1935, 165},
    // each fraStage
    TwipsPlace{"cmbFilter", 90, 255, 1755, 330},
    TwipsPlace{"btnFilterActive", 90, 645, 855, 285},
    TwipsPlace{"btnFilterConfig", 990, 645, 855, 285},
    TwipsPlace{"btnFilterAdapt", 90, 960, 855, 285},
    TwipsPlace{"btnFilterClear", 990, 960, 855, 285},

    // fraBroadbandStages, fraEqualizerStages
    TwipsPlace{"fraBroadband(1)", 225, 240, 1935, 1080},
    TwipsPlace{"fraBroadband(2)", 2385, 240, 1935, 1080},
    TwipsPlace{"fraEq(1)", 225, 240, 1935, 1080},
    TwipsPlace{"fraEq(2)", 2385, 240, 1935, 1080},
    // each fraBroadband, fraEq
    TwipsPlace{"cmbBroadband", 90, 255, 1755, 330},
    TwipsPlace{"btnBroadbandActive", 90, 675, 855, 300},
    TwipsPlace{"btnBroadbandConfig", 990, 675, 855, 300},
    TwipsPlace{"cmbEq", 90, 255, 1755, 330},
    TwipsPlace{"btnEqActive", 90, 675, 855, 300},
    TwipsPlace{"btnEqConfig", 990, 675, 855, 300},

    // fraOutput
    TwipsPlace{"lblLeftOut", 255, 270, 615, 210},
    TwipsPlace{"lblRightOut", 1110, 270, 615, 210},
    TwipsPlace{"lbOutputLeft", 390, 690, 345, 4000},
    TwipsPlace{"outputScale", 750, 690, 480, 4000},  // LeftBarGraphLabel(15..29)
    TwipsPlace{"lbOutputRight", 1245, 690, 345, 4000},
    TwipsPlace{"fraOhpf", 90, 4785, 1815, 705},
    TwipsPlace{"fraAgc", 90, 5550, 1815, 705},
    // fraOhpf, fraAgc
    TwipsPlace{"btnOhpf", 120, 270, 765, 375},
    TwipsPlace{"btnOhpfConfig", 930, 270, 765, 375},
    TwipsPlace{"btnAgc", 120, 270, 765, 375},
    TwipsPlace{"btnAgcConfig", 930, 270, 765, 375},

    // Frame6
    TwipsPlace{"pbxInfoPic", 247, 270, 1500, 480},
    TwipsPlace{"txtComInfo", 90, 825, 1815, 495},
};

// The place of a control by its name in the table; throws for a name the table does not hold.
const TwipsPlace& masterPlace(std::string_view name);

} // namespace master
