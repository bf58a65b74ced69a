// Turns the program's port names into device paths. Header-only: the support library and the
// firmware window both need the same rule.
#pragma once

#include "common/app_paths.h"
#include "common/byte_order_mark.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace common {

namespace port_map_detail {

inline std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The n of "COMn" (any case), or nothing.
inline std::optional<unsigned> comNumber(std::string_view name)
{
    if (name.size() < 4)
        return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
        if ((name[i] | 0x20) != "com"[i])
            return std::nullopt;
    }
    unsigned n = 0;
    const char* end = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(name.data() + 3, end, n);
    if (ec != std::errc{} || ptr != end || n == 0)
        return std::nullopt;
    return n;
}

// The device the ports file gives for COMn: nullopt when it has no line for it.
inline std::optional<std::string> mappedDevice(unsigned n)
{
    std::ifstream file(programDataDir() / "ports");
    std::string line;
    for (bool first = true; std::getline(file, line); first = false) {
        std::string_view text = line;
        if (first)
            dropByteOrderMark(text);
        const auto eq = text.find('=');
        if (eq == std::string_view::npos || comNumber(trimmed(text.substr(0, eq))) != n)
            continue;
        return std::string(trimmed(text.substr(eq + 1)));
    }
    return std::nullopt;
}

// Written out by hand: the standard conversions would add a shared symbol to the library's exports.
inline std::string decimal(unsigned value)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

} // namespace port_map_detail

// "COMn" maps through the `ports` file of the program data folder (lines "COMn=/dev/..."),
// else to /dev/ttyS(n-1); an absolute path stands as it is. Empty when the name maps to nothing
// usable, never a path relative to the current folder.
inline std::string resolvePortName(std::string_view name)
{
    using namespace port_map_detail;
    if (!name.empty() && name.front() == '/')
        return std::string(name);
    const auto n = comNumber(name);
    if (!n)
        return {};
    if (auto device = mappedDevice(*n))
        return !device->empty() && device->front() == '/' ? *device : std::string();
    return "/dev/ttyS" + decimal(*n - 1);
}

// The same for a port number 1 to 9.
inline std::string resolvePortNumber(int portNumber)
{
    return portNumber > 0 ? resolvePortName("COM" + port_map_detail::decimal(static_cast<unsigned>(portNumber)))
                          : std::string();
}

// Why a device did not open, from the system error the open left.
inline const char* openFailureReason(int error)
{
    return error == EWOULDBLOCK ? "in use by another program" : std::strerror(error);
}

} // namespace common
