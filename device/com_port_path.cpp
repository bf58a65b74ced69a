#include "device/com_port_path.h"

#include <fstream>
#include <string>
#include <string_view>

#include "common/app_paths.h"

namespace device {

namespace {
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool namesPort(std::string_view key, int16_t portNumber)
{
    const std::string want = "com" + std::to_string(portNumber);
    if (key.size() != want.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if ((i < 3 ? key[i] | 0x20 : key[i]) != want[i])
            return false;
    return true;
}
} // namespace

std::filesystem::path ComPortPath(int16_t portNumber)
{
    std::ifstream ports(common::programDataDir() / "ports");
    std::string line;
    while (std::getline(ports, line)) {
        const std::string_view text = line;
        const auto eq = text.find('=');
        if (eq == std::string_view::npos || !namesPort(trimmed(text.substr(0, eq)), portNumber))
            continue;
        const std::filesystem::path device(trimmed(text.substr(eq + 1)));
        return device.is_absolute() ? device : std::filesystem::path();
    }
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

} // namespace device
