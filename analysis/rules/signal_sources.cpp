/*
 * Builds the analyser's signal lists and maps between list positions and source codes. Each list
 * holds the two inputs first, then the filter outputs, then the fixed tail points of monoTail or
 * stereoTail. SignalIndexToSource and GetTraceSelection walk that same layout in opposite
 * directions, and SignalOffered tests a code by a round trip through both. Right-channel stage
 * codes sit three above the left ones whatever the filter count, so codes and list positions
 * differ when fewer than three filters are used.
 */
#include "analysis/rules/signal_sources.h"

#include "settings/config_model.h"

namespace analysis {

namespace {

// General stage k is generalStage0 + k.
constexpr int16_t generalStage0 = settings::ssStageOutput1 - 1;

bool isMono(int16_t channelConfig) { return channelConfig == settings::cmMono; }

// The fixed points after the filters, in list order: mono has one of each, stereo a left and a
// right one.
struct Tail {
    const char* text;
    int16_t source;
};
constexpr Tail monoTail[] = {{"Broadband Output", settings::ssBroadband1}, {"Equalizer Output", settings::ssEqOutput1}, {"Line Output", settings::ssLineOutput1}};
constexpr Tail stereoTail[] = {{"Left Broadband Output", settings::ssBroadband1}, {"Right Broadband Output", settings::ssBroadband2},
                               {"Left EQ Output", settings::ssEqOutput1},        {"Right EQ Output", settings::ssEqOutput2},
                               {"Left Line Output", settings::ssLineOutput1},       {"Right Line Output", settings::ssLineOutput2}};

// Filters shown per channel; the lists hold none for a stage count below 1.
int filtersOf(int16_t numFilters) { return numFilters > 0 ? numFilters : 0; }

// General stage k of the right channel, whatever the number of filters per channel.
constexpr int rightStageOffset = 3;

} // namespace

std::vector<std::string> SignalListItems(int16_t channelConfig, int16_t numFilters, int trace)
{
    const int n = filtersOf(numFilters);
    std::vector<std::string> items;
    if (isMono(channelConfig)) {
        // In mono, trace 2 labels the inputs Primary and Reference; the indices and codes behind
        // them do not change.
        items = trace == 2 ? std::vector<std::string>{"Primary In", "Reference In"}
                           : std::vector<std::string>{"Left In", "Right In"};
        for (int k = 1; k <= n; ++k)
            items.push_back("Filter " + std::to_string(k) + " Output");
        for (const Tail& t : monoTail)
            items.push_back(t.text);
        return items;
    }
    items = {"Left In", "Right In"};
    for (const char* side : {"Left Filter ", "Right Filter "})
        for (int k = 1; k <= n; ++k)
            items.push_back(side + std::to_string(k) + " Output");
    for (const Tail& t : stereoTail)
        items.push_back(t.text);
    return items;
}

int16_t SignalIndexToSource(int16_t channelConfig, int16_t numFilters, int index)
{
    const int n = filtersOf(numFilters);
    // Inputs pass through unchanged in both directions: their list index is their code.
    if (index == 0 || index == 1)
        return static_cast<int16_t>(index);
    if (index >= 2 && index <= 1 + n)
        return static_cast<int16_t>(generalStage0 + index - 1);
    if (isMono(channelConfig)) {
        const int tail = index - (n + 2);
        return tail >= 0 && tail < 3 ? monoTail[tail].source : int16_t{0};
    }
    if (index >= 2 + n && index <= 1 + 2 * n)
        return static_cast<int16_t>(generalStage0 + rightStageOffset + index - 1 - n);
    const int tail = index - (2 * n + 2);
    return tail >= 0 && tail < 6 ? stereoTail[tail].source : int16_t{0};
}

int16_t GetTraceSelection(int16_t channelConfig, int16_t numFilters, int16_t source)
{
    const int n = filtersOf(numFilters);
    if (source == settings::ssInput1 || source == settings::ssInput2)
        return source;
    if (source >= generalStage0 + 1 && source <= generalStage0 + n)
        return static_cast<int16_t>(source - generalStage0 + 1);
    if (isMono(channelConfig)) {
        for (int i = 0; i < 3; ++i)
            if (monoTail[i].source == source)
                return static_cast<int16_t>(n + 2 + i);
        return 0;
    }
    const int rightFirst = generalStage0 + rightStageOffset + 1;
    // Stereo with 2 filters: rightFirst is generalStage0 + 4, so source generalStage0 + 5 is at 1
    // + 2 + 2 = 5.
    if (source >= rightFirst && source < rightFirst + n)
        return static_cast<int16_t>(source - rightFirst + 2 + n);
    for (int i = 0; i < 6; ++i)
        if (stereoTail[i].source == source)
            return static_cast<int16_t>(2 * n + 2 + i);
    return 0;
}

bool SignalOffered(int16_t channelConfig, int16_t numFilters, int16_t source)
{
    // A code that is not offered gets index 0, which maps back to code 0, so the round trip
    // matches only for codes that are offered.
    return SignalIndexToSource(channelConfig, numFilters, GetTraceSelection(channelConfig, numFilters, source)) == source;
}

} // namespace analysis
