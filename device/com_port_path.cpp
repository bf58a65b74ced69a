#include "device/com_port_path.h"

#include <fstream>
#include <string>

#include "common/app_paths.h"

namespace device {

std::filesystem::path ComPortPath(int16_t portNumber)
{
    const std::string key = "COM" + std::to_string(portNumber) + "=";
    std::ifstream ports(common::programDataDir() / "ports");
    std::string line;
    while (std::getline(ports, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        const std::filesystem::path device = line.substr(start + key.size());
        if (device.is_absolute()) // only a device path; anything else falls back to the default
            return device;
    }
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

} // namespace device
