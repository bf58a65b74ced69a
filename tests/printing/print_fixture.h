// Shared inputs of the printing tests: a page context with fixed texts, date and time.
#pragma once

#include "analysis/printing/page_context.h"
#include "analysis/printing/spectrum_page.h"

namespace printtest {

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

// The analyser as it shows both traces, the marker at line 142 and exponential averaging.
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
    view.lblTrace2Mag = "-15.9";
    view.lblTrace1Mag = "-34.8";
    view.cmbAveragerMode = "Exponential";
    view.txtAverages = "16";
    view.markerLine = 142;
    view.traceSelect = 2;
    view.averagerMode = 1;
    view.trace1 = &trace1;
    view.trace2 = &trace2;
    return view;
}

} // namespace printtest
