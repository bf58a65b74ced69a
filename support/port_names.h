// Turns the program's port names into device paths.
#pragma once

#include <string>
#include <string_view>

namespace support {

// "COMn" maps through the `ports` file of the program data folder (lines "COMn=/dev/..."),
// else to /dev/ttyS(n-1); an absolute path stands as it is. Empty when the name maps to nothing usable.
std::string resolvePortName(std::string_view name);

} // namespace support
