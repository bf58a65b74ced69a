// Saving and restoring the analyser settings around the windows that take the analyser over,
// and the number of averages as text.
#pragma once

#include "settings/config_model.h"

#include <cstdint>
#include <string>

namespace config {

// Copies every field but averagerMode: a window that set its own mode keeps it after the restore.
void CopyAnalyzerSettings(settings::AnalyzerSettings& dst, const settings::AnalyzerSettings& src);

// 2^n as number text: 0 gives "1", 10 gives "1024".
std::string PowerOfTwoText(int16_t n);

} // namespace config
