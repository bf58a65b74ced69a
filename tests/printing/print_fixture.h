// Shared inputs of the printing tests: a page context with fixed texts, date and time.
#pragma once

#include "analysis/printing/coefficient_page.h"
#include "analysis/printing/page_context.h"
#include "analysis/printing/spectrum_page.h"

#include <optional>
#include <string>

namespace printtest {

// The notes a page's graphs may carry: none while the unit answers, else why the data is old.
struct StaleNoteCase {
    const char* name;
    std::optional<std::string> note;
};
inline const StaleNoteCase StaleNoteCases[] = {
    {"answering", std::nullopt},
    {"silent", "No reply from the unit"},
    {"offline", "Not connected: data read earlier"},
};

inline bool isStaleNote(const std::string& text)
{
    for (const StaleNoteCase& c : StaleNoteCases)
        if (c.note == text)
            return true;
    return false;
}

inline analysis::PageContext sampleContext()
{
    analysis::PageContext c;
    c.description = "Bench setup\r\nsecond line";
    c.topFrequency = "3234";
    c.bandwidthText = "3.2 kHz";
    c.configText = "Mono";
    c.numFiltersText = "2";
    c.sampleRate = 7200;
    c.adaptEnabled = 1;
    c.procEnabled = 0;
    c.appTitle = "Brimvalex";
    c.versionMajor = 3;
    c.versionMinor = 1;
    c.date = "12/14/26";
    c.time = "6:30:00 PM";
    return c;
}

// The analyser as it shows both traces, the marker at line 142 and exponential averaging; the
// magnitudes printed there come from the trace bytes.
inline analysis::SpectrumPageView sampleSpectrumView(const analysis::SpectrumBytes& trace1,
                                                     const analysis::SpectrumBytes& trace2)
{
    analysis::SpectrumPageView view;
    view.visible = true;
    view.cmbBlueSignalSelect = "Line Output";
    view.txtBlueGain = "0";
    view.cmbYellowSignalSelect = "Left In";
    view.txtYellowGain = "6";
    view.txtMarkerFreq = "1005";
    view.cmbAveragerMode = "Exponential";
    view.txtAverages = "16";
    view.markerLine = 142;
    view.traceSelect = 2;
    view.averagerMode = 1;
    view.trace1 = &trace1;
    view.trace2 = &trace2;
    return view;
}

// The coefficient display as it shows the first 32 taps at zoom 1x with the marker on tap 1; the
// value printed there comes from the taps.
inline analysis::CoefficientPageView sampleCoefficientView(const analysis::CoefficientValues& taps)
{
    analysis::CoefficientPageView view;
    view.visible = true;
    view.zoomIndex = 0;
    view.cmbNumCoeffs = "32";
    view.cmbFilter = "Filter 1";
    view.lblAxisTop = "+1.000";
    view.lblAxisBottom = "-1.000";
    view.lblTimeSpanLeft = "0.000 msec";
    view.lblTimeSpanRight = "4.444 msec";
    view.txtMarkerTime = "0.139";
    view.txtMarkerCoef = "1";
    view.graphStartCoef = 0;
    view.coefficients = &taps;
    return view;
}

// A description of count lines, "Line 1" to "Line <count>".
inline std::string descriptionOfLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? "\r\n" : "") + std::string("Line ") + std::to_string(i);
    return text;
}

} // namespace printtest
