// The setup report as text: version and date, the description, the system settings, the input and
// output sections and the settings of every shown stage, one line each (indent, text, CR LF).
// Placeholder lines stand where the printed report breaks the page ("%NP") or prints a graph
// ("%SA", "%CO"n, "%SI"n, "%SG"n, "%AS"n, "%EG"n).
#pragma once

#include "analysis/report/report_windows.h"

#include <string>

namespace settings {
struct ConfigModel;
}

namespace analysis {

// What the report prints besides the windows' texts.
struct ReportContext {
    const settings::ConfigModel& model;
    float sampleRate = 0;  // Hz
    std::string appTitle;
    int versionMajor = 0;
    int versionMinor = 0;
    std::string date;  // short date, system format
    std::string time;  // time, system format
};

// Appends the report's lines; False when a step failed (its lines are missing, the rest is there).
bool BuildSetupReport(std::string& report, const ReportContext& context, ReportWindows& windows);

} // namespace analysis
