// The device behind "COMn", by the same rule as the support library: a line "COMn=/dev/..." in the
// file "ports" of the program data folder, else /dev/ttyS(n-1). A line that names no absolute path
// gives an empty path, which opens nothing.
#pragma once

#include <cstdint>
#include <filesystem>

namespace device {

std::filesystem::path ComPortPath(int16_t portNumber);

} // namespace device
