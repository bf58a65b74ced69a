// What the printed pages and graphs share: the framed spectrum graph with its grid and scales,
// the level of a spectrum byte on it, the page header, the wrapped setup description and the
// opening of the two stand-alone pages. Positions are twips from the graph's origin (x, y).
#pragma once

#include "analysis/printing/page_context.h"
#include "analysis/printing/print_steps.h"
#include "analysis/printing/print_surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace analysis {

// Geometry of the spectrum graph, from its origin.
namespace spectrum_graph {
inline constexpr int Left = 500;        // plot area: left edge and 0 Hz
inline constexpr int Top = 100;         // 0 dB
inline constexpr int Bottom = 2865;     // -70 dB, the frame's bottom edge
inline constexpr int Width = 6400;      // x scale of the traces and curves
inline constexpr int FrameLeft = 499;
inline constexpr int FrameRight = 6939;
inline constexpr int FrameTop = 90;
inline constexpr int LabelStep = 395;   // 10 dB
inline constexpr int FrequencyLabelY = 3035;
} // namespace spectrum_graph

// The solid box, drawn left, bottom, right, top.
void PrintGraphFrame(PrintSurface& printer, int16_t x, int16_t y);
// The dotted 7 x 8 grid: six rows, then seven columns. The style stays dotted.
void PrintGraphGrid(PrintSurface& printer, int16_t x, int16_t y);
// Only the seven dotted columns of that grid.
void PrintGraphColumns(PrintSurface& printer, int16_t x, int16_t y);
// Level labels "0dB" to "-70", "0" and "<topFrequency> Hz" under the plot; solid style.
void PrintSpectrumScale(PrintSurface& printer, int16_t x, int16_t y, const std::string& topFrequency);
// Frame, grid and scale at the print position, which becomes the origin (rounded, ties to even);
// leaves the style solid and the position at the plot's bottom-left corner.
void PrintSpectrumGraphFrame(PrintSurface& printer, int16_t& x, int16_t& y, const std::string& topFrequency);

// y offset of a spectrum level byte (192 = 0 dB, 185 steps = 70 dB) in the plot area, on the
// same scale as the grid: 100 for 0 dB, 2865 for -70 dB and below, never above 100.
int16_t SpectrumLevelToPrintY(int16_t level);

// The four header lines of a page: the description's first line, "Page <n> of <totalPages>",
// the date, the initials field and a rule, all within the printable width. False when anything
// failed.
bool PrintPageHeader(PrintSurface& printer, const std::string& description, const std::string& date,
                     int16_t totalPages);
// The description's lines: a carriage return ends a line, and so does a line feed that does not
// follow one; a line ends after the first blank that follows its 60th character; the last
// character ends the last line.
std::vector<std::string> WrapDescription(const std::string& description);
// The pieces in which text printed from x stays inside the printable width: a piece ends after
// the last blank that fits, or inside a word longer than the room; blanks after what fits stay
// with it. Joined, the pieces are the text; there is always one.
std::vector<std::string> FitToWidth(const PrintSurface& printer, double x, std::string_view text);
// The context's description lines at text column 15; a line that would run below the paper
// goes on a headed new page, and one wider than the paper goes on on the next lines.
void PrintDescription(PrintSurface& printer, const PageContext& context);

// Below this distance from the bottom of the printable area a display's graph starts a new page.
inline constexpr double GraphRoom = 4500;
// A new page with the context's page header on it.
void StartHeadedPage(PrintSurface& printer, const PageContext& context);
// A headed new page when the print position lies within GraphRoom of the bottom; true when one
// was started.
bool MakeRoomForGraph(PrintSurface& printer, const PageContext& context);

enum class StandalonePage { Spectrum, Coefficients };

// Font, page header, title, version, date, description and system settings; each a step of its
// own. Every header gives the context's page total.
void PrintStandaloneOpening(PrintSurface& printer, const PageContext& context, StandalonePage page,
                            PrintSteps& steps);

} // namespace analysis
