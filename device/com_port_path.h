// The device behind "COMn": a line "COMn=/dev/..." in the file "ports" of the program data folder,
// else /dev/ttyS(n-1).
#pragma once

#include <cstdint>
#include <filesystem>

namespace device {

std::filesystem::path ComPortPath(int16_t portNumber);

} // namespace device
