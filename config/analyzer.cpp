/*
 * Helpers over the analyser part of the configuration model: a copy that keeps the destination's
 * averager mode, the default trace sources and setup for a new user, and 2^n as text.
 */
#include "config/analyzer.h"

#include "common/number_text.h"

#include <cmath>

namespace config {

void CopyAnalyzerSettings(settings::AnalyzerSettings& dst, const settings::AnalyzerSettings& src)
{
    // The destination's mode is saved before the whole-struct assignment and put back after it.
    const int16_t ownMode = dst.averagerMode;
    dst = src;
    dst.averagerMode = ownMode;
}

int16_t FirstTraceSource(int trace, int16_t channelConfig)
{
    if (trace == 1)
        return settings::ssInput1;
    return channelConfig == settings::cmMono ? settings::ssLineOutput1 : settings::ssLineOutput2;
}

void FirstStartAnalyser(settings::ConfigModel& m)
{
    settings::AnalyzerSettings& a = m.SpecSettings;
    a.trace1Source = FirstTraceSource(1, m.ChannelConfig);
    a.trace2Source = FirstTraceSource(2, m.ChannelConfig);
    a.trace1Gain = 0;
    a.trace2Gain = 0;
    a.averagerMode = settings::avgExponential;
}

std::string PowerOfTwoText(int16_t n)
{
    // exp2 is exact for integer n, so 10 gives exactly 1024 before formatting.
    return common::formatDouble(std::exp2(n));
}

} // namespace config
