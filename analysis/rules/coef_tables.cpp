/*
 * Table lookups for the coefficient display: span entries, zoom factors and axis labels, and the
 * mapping between filter-list entries and general stage indices. Any table index out of range
 * falls back to the last entry. In stereo, the right stages keep the fixed indices 3..5 whatever
 * the filter count, so list positions and stage indices differ when fewer than three filters are
 * used.
 */
#include "analysis/rules/coef_tables.h"

#include "common/number_text.h"
#include "settings/config_model.h"

#include <algorithm>
#include <array>

namespace analysis {

namespace {

constexpr std::array<int32_t, 13> NumCoeffsTable{32, 64, 128, 256, 512, 1024, 2048, 3072, 4096, 5120, 6144, 7168, 8192};

struct Zoom {
    int factor;
    float halfRange;
};
constexpr std::array<Zoom, ZoomEntries> ZoomTable{
    {{1, 1.0f}, {2, 0.5f}, {5, 0.2f}, {10, 0.1f}, {20, 0.05f}, {50, 0.02f}, {100, 0.01f}, {200, 0.005f}}};

const Zoom& zoomOf(int16_t index)
{
    // Any index outside 0..7 gives the 200x entry.
    return index >= 0 && index < ZoomEntries ? ZoomTable[static_cast<std::size_t>(index)] : ZoomTable.back();
}

// The upper limit of ClampDisplayFilter, whatever the channel mode or filter count.
constexpr int LastStageIndex = 5; // stage 6

bool isMono(int16_t channelConfig) { return channelConfig == settings::cmMono; }

} // namespace

int32_t NumCoeffsEntry(int16_t index)
{
    return index >= 0 && index < static_cast<int16_t>(NumCoeffsTable.size()) ? NumCoeffsTable[static_cast<std::size_t>(index)]
                                                                              : NumCoeffsTable.back();
}

int32_t GetNumCoeffsShown(int16_t index, int32_t filterSize) { return std::min(NumCoeffsEntry(index), filterSize); }

// For 976 the first entry not below it is 1024, at index 5; any n above 8192 gives index 12.
int16_t GetNumCoeffsIndex(int32_t n)
{
    for (std::size_t i = 0; i < NumCoeffsTable.size(); ++i)
        if (NumCoeffsTable[i] >= n)
            return static_cast<int16_t>(i);
    return static_cast<int16_t>(NumCoeffsTable.size() - 1);
}

std::vector<std::string> NumCoeffsListItems(int32_t filterSize)
{
    std::vector<std::string> items;
    // A filter size of 0 or less gives index 0 and a single item "0", since min(32, 0) is shown.
    const int16_t last = GetNumCoeffsIndex(filterSize);
    for (int16_t i = 0; i <= last; ++i)
        items.push_back(common::formatInteger(GetNumCoeffsShown(i, filterSize)));
    return items;
}

double GetZoomFactor(int16_t index) { return zoomOf(index).factor; }

float GetZoomHalfRange(int16_t index) { return zoomOf(index).halfRange; }

std::vector<std::string> ZoomListItems()
{
    std::vector<std::string> items;
    for (const Zoom& z : ZoomTable)
        items.push_back(common::formatInteger(z.factor) + "x");
    return items;
}

std::string TopAxisText(int16_t zoomIndex) { return "+" + common::formatFixed(GetZoomHalfRange(zoomIndex), 3); }

std::string BottomAxisText(int16_t zoomIndex) { return "-" + common::formatFixed(GetZoomHalfRange(zoomIndex), 3); }

std::vector<std::string> FilterListItems(int16_t channelConfig, int16_t numFilters)
{
    std::vector<std::string> items;
    for (const char* side : isMono(channelConfig) ? std::vector<const char*>{""} : std::vector<const char*>{"Left ", "Right "})
        for (int j = 1; j <= numFilters; ++j)
            items.push_back(std::string(side) + "Filter " + common::formatInteger(j));
    return items;
}

int16_t DisplayFilterOfListIndex(int16_t channelConfig, int16_t numFilters, int16_t listIndex)
{
    // Stereo with 2 filters: list 0 and 1 are left stages 0 and 1; list 2 gives 2 + 3 - 2 = 3 and
    // list 3 gives 4, the right stages.
    if (isMono(channelConfig) || listIndex <= numFilters - 1)
        return listIndex;
    return static_cast<int16_t>(listIndex + 3 - numFilters);
}

std::optional<int16_t> ListIndexOfStage(int16_t channelConfig, int16_t numFilters, int16_t stage)
{
    // The stage here is 1-based. In stereo with 2 filters, stage 4 gives list 2 and stage 6 gives
    // none.
    if (stage >= 1 && stage <= numFilters)
        return static_cast<int16_t>(stage - 1);
    if (!isMono(channelConfig) && stage >= 4 && stage <= numFilters + 3)
        return static_cast<int16_t>(stage - 4 + numFilters);
    return std::nullopt;
}

int16_t ClampDisplayFilter(int16_t channelConfig, int16_t numFilters, int16_t displayFilter)
{
    // Stereo with 2 filters gives high 4, so index 5 becomes 4. The inner clamp gives 0 for no
    // filters and caps at stage index 5.
    const int high = isMono(channelConfig) ? numFilters - 1 : numFilters + 2;
    return static_cast<int16_t>(std::clamp<int>(displayFilter, 0, std::clamp(high, 0, LastStageIndex)));
}

// lastTap -1, an unconfigured stage, gives 1; anything above 8191 caps at 8192.
int32_t FilterSizeOfLastTap(int32_t lastTap) { return std::clamp<int32_t>(lastTap + 1, 1, MaxCoefficients); }

} // namespace analysis
