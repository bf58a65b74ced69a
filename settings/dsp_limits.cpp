#include "settings/dsp_limits.h"

namespace config {

DspLimits& Limits()
{
    static DspLimits limits{};
    return limits;
}

} // namespace config
