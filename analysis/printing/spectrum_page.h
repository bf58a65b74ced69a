// The printed spectrum analyser page: a framed graph of each shown trace (trace 2, the blue one,
// first) with the marker, and around it the trace's signal and gain, the marker's frequency and
// magnitude and the averager mode. Stand-alone it is a document of its own; in the report it is
// a section.
#pragma once

#include "analysis/printing/page_context.h"
#include "analysis/printing/print_surface.h"
#include "common/indexed_array.h"

#include <cstdint>
#include <optional>
#include <string>

namespace analysis {

using SpectrumBytes = common::IndexedArray<uint8_t, 0, 512>;

// What the page reads of the analyser window: its named controls' texts and its state.
struct SpectrumPageView {
    bool visible = false;
    std::string cmbBlueSignalSelect;
    std::string txtBlueGain;
    std::string cmbYellowSignalSelect;
    std::string txtYellowGain;
    std::string txtMarkerFreq;
    std::string cmbAveragerMode;
    std::string txtAverages;
    int16_t markerLine = 0;  // GetSpecMarkerValue; each trace's magnitude is printed from its bytes there
    bool marker = true;      // the Marker button is down: the line and its readout are shown
    int16_t traceSelect = 0;   // TraceChoice
    int16_t averagerMode = 0;  // AveragerType
    const SpectrumBytes* trace1 = nullptr;
    const SpectrumBytes* trace2 = nullptr;
    // What each trace's graph says of its data: none while fresh; why it is old, or why the
    // trace is missing. A trace not drawn (never read, or read from another signal or at another
    // bandwidth) has no magnitude readout either.
    std::optional<std::string> trace1Note;
    std::optional<std::string> trace2Note;
    bool trace1Drawn = true;
    bool trace2Drawn = true;
};

// True when every step printed. A hidden window prints nothing and gives True. A graph that would
// run below the paper starts a new page headed with the context's page total.
bool PrintSpectrumAnalyzer(PrintSurface& printer, const PageContext& context, const SpectrumPageView& view,
                           bool isStandalone);

} // namespace analysis
