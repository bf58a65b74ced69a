/*
 * Holds the one process-wide LinkState and StatusData, each created on its first use and shared by
 * every later caller.
 */
#include "device/link_state.h"

namespace device {

LinkState& Link()
{
    static LinkState state;
    return state;
}

StatusData& Status()
{
    static StatusData data;
    return data;
}

} // namespace device
