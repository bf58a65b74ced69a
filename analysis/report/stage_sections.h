// The settings sections of the setup report, one per stage type: the lines of a general, broadband
// or equaliser stage as its own configuration window shows them, read from a hidden instance of
// that window by control name; values a window shows only as a chosen option come from the model.
// Graph stages end with a placeholder line ("%CO1", "%SI2", "%SG3", "%AS1", "%EG2").
// Each returns False when a step failed; that step's line is missing, the others are there.
#pragma once

#include "analysis/report/report_windows.h"

#include <cstdint>
#include <string>

namespace settings {
struct ConfigModel;
}

namespace analysis {

bool AppendFilterSettings(std::string& report, int16_t stage, int16_t type, int16_t indent,
                          const settings::ConfigModel& model, ReportWindows& windows);
bool AppendBroadbandSettings(std::string& report, int16_t slot, int16_t type, int16_t indent,
                             const settings::ConfigModel& model, ReportWindows& windows);
bool AppendEqualizerSettings(std::string& report, int16_t slot, int16_t type, int16_t indent,
                             const settings::ConfigModel& model, ReportWindows& windows);

} // namespace analysis
