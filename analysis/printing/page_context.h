// What the printed pages show besides the displays themselves: the setup, the system settings as
// the main window shows them, the program's name and version, and the date and time of printing.
// The ui fills it when a page is printed; tests fill it by hand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace analysis {

struct PageContext {
    std::string description;      // the setup description
    std::string topFrequency;     // frequency of analyser line 460 ("3234"), under every spectrum graph
    std::string bandwidthText;    // the main window's bandwidth list
    std::string configText;       // its input-mode list
    std::optional<std::string> numFiltersText;  // caption of its stage-count button; none: no such button
    double sampleRate = 0;        // Hz
    int16_t adaptEnabled = 0;
    int16_t procEnabled = 0;
    std::string appTitle;
    int versionMajor = 0;
    int versionMinor = 0;
    std::string date;             // short date, system format
    std::string time;             // time, system format
    int16_t totalPages = 1;       // the page total every page header gives
};

} // namespace analysis
