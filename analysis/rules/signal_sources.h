// The analyser's signal lists: the points of the signal chain each trace can show, as list
// items, and the source code (settings::SpectrumSource) the unit knows each point by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace analysis {

// The items of a trace's list (trace 1 or 2) for the input mode and the stages per channel.
std::vector<std::string> SignalListItems(int16_t channelConfig, int16_t numFilters, int trace);

// The source code an index of either list selects; 0 for an index the lists do not hold.
int16_t SignalIndexToSource(int16_t channelConfig, int16_t numFilters, int index);

// The list index that shows a source code; 0 for a code the lists do not offer.
int16_t GetTraceSelection(int16_t channelConfig, int16_t numFilters, int16_t source);

// Whether the lists offer a source code.
bool SignalOffered(int16_t channelConfig, int16_t numFilters, int16_t source);

} // namespace analysis
