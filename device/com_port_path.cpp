/*
 * Passes the port number unchanged to the common port map's resolver and returns the path it
 * gives.
 */
#include "device/com_port_path.h"

#include "common/port_map.h"

namespace device {

std::filesystem::path ComPortPath(int16_t portNumber)
{
    return common::resolvePortNumber(portNumber);
}

} // namespace device
