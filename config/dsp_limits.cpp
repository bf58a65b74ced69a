/*
 * Process-wide DSP limits, a value-initialised static built on first use.
 */
#include "config/dsp_limits.h"

namespace config {

DspLimits& Limits()
{
    static DspLimits limits{};
    return limits;
}

} // namespace config
