// The coefficient display's choices: how many coefficients are shown, the vertical zoom, and
// which general stage each entry of its filter list stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace analysis {

// Taps the unit can hold for one stage, and so the most the display ever shows.
inline constexpr int MaxCoefficients = 8192;

// Entries 32, 64, ... 2048 doubling, then 3072 .. 8192 in steps of 1024; index 12 and any other
// index stand for 8192.
int32_t NumCoeffsEntry(int16_t index);
// Coefficients shown for list index i: the entry, or the filter size when that is smaller.
int32_t GetNumCoeffsShown(int16_t index, int32_t filterSize);
// The smallest index whose entry is not below n.
int16_t GetNumCoeffsIndex(int32_t n);
// The span list of a filter: the entries up to the one covering the whole filter, that last one
// shown as the filter size itself (976 taps: 32, 64, 128, 256, 512, 976).
std::vector<std::string> NumCoeffsListItems(int32_t filterSize);

// Zoom index 0..7 is 1x, 2x, 5x, 10x, 20x, 50x, 100x, 200x; any other index is 200x. The graph
// spans -half range .. +half range (1 / factor) of coefficient value.
inline constexpr int16_t ZoomEntries = 8;
double GetZoomFactor(int16_t index);
float GetZoomHalfRange(int16_t index);
std::vector<std::string> ZoomListItems();
// The top and bottom axis labels of a zoom: "+0.050" and "-0.050" at 20x.
std::string TopAxisText(int16_t zoomIndex);
std::string BottomAxisText(int16_t zoomIndex);

// The filter list: "Filter 1".."Filter n" in mono; "Left Filter 1".."Left Filter n", then
// "Right Filter 1".."Right Filter n" in stereo.
std::vector<std::string> FilterListItems(int16_t channelConfig, int16_t numFilters);
// The 0-based stage index (as the poll reads it) of a list entry: right filter j is stage j + 3.
int16_t DisplayFilterOfListIndex(int16_t channelConfig, int16_t numFilters, int16_t listIndex);
// The list entry of general stage 1..6; none for a stage not in use (mono: above n; stereo: a
// left stage above n or a right stage above n + 3).
std::optional<int16_t> ListIndexOfStage(int16_t channelConfig, int16_t numFilters, int16_t stage);
// The stage index kept within the stages in use: 0..n - 1 in mono, 0..n + 2 in stereo.
int16_t ClampDisplayFilter(int16_t channelConfig, int16_t numFilters, int16_t displayFilter);
// Taps of a stage from its last tap; a stage not yet configured counts as one tap.
int32_t FilterSizeOfLastTap(int32_t lastTap);

} // namespace analysis
