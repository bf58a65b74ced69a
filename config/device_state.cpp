/*
 * Process-wide device values and shadow copy as statics built on first use.
 */
#include "config/device_state.h"
#include "config/device_shadow.h"

namespace config {

DeviceState& Device()
{
    static DeviceState state;
    return state;
}

DeviceShadow& Shadow()
{
    static DeviceShadow shadow;
    return shadow;
}

} // namespace config
