// Where the program keeps its files on Linux. Header-only: the support library uses it too.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace common {

// $XDG_DATA_HOME/brimvalex, or ~/.local/share/brimvalex; created when missing.
inline std::filesystem::path programDataDir()
{
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        base = std::filesystem::temp_directory_path();
    std::filesystem::path dir = base / "brimvalex";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

} // namespace common
