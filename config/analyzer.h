// Saving and restoring the analyser settings around the windows that take the analyser over,
// the analyser as a new user first sees it, and the number of averages as text.
#pragma once

#include "settings/config_model.h"

#include <cstdint>
#include <string>

namespace config {

// Copies every field but averagerMode: a window that set its own mode keeps it after the restore.
void CopyAnalyzerSettings(settings::AnalyzerSettings& dst, const settings::AnalyzerSettings& src);

// The signal of a trace (1 or 2) when the user has chosen none: the first input, and the line
// output (the right one in stereo).
int16_t FirstTraceSource(int trace, int16_t channelConfig);
// The analyser as a new user first sees it, where no settings of his were read: both traces on
// their first signals at 0 dB, averaging exponential.
void FirstStartAnalyser(settings::ConfigModel& m);

// 2^n as number text: 0 gives "1", 10 gives "1024".
std::string PowerOfTwoText(int16_t n);

} // namespace config
