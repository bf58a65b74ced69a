// Shared inputs of the printing tests: a page context with fixed texts, date and time.
#pragma once

#include "analysis/printing/page_context.h"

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

} // namespace printtest
