#include "config/analyzer.h"

#include "common/number_text.h"

#include <cmath>

namespace config {

void CopyAnalyzerSettings(settings::AnalyzerSettings& dst, const settings::AnalyzerSettings& src)
{
    const int16_t ownMode = dst.averagerMode;
    dst = src;
    dst.averagerMode = ownMode;
}

std::string PowerOfTwoText(int16_t n)
{
    return common::formatDouble(std::exp2(n));
}

} // namespace config
