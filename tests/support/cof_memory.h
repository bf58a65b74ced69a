// A ".cof" memory of an adaptive stage in the per-filter settings layout, written as another run
// of the program writes it: the size and the other settings, then the stage and its coefficients.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace testsupport {

inline void WriteCofMemory(const std::filesystem::path& path, int16_t size, int stage, const std::vector<int32_t>& coefs,
                           int16_t span = 10)
{
    std::ofstream f(path, std::ios::binary);
    for (int v : {static_cast<int>(size), 100, static_cast<int>(span), 1, 0, 0})
        f << v << "\r\n";
    f << "\"Coefficients\"\r\n" << stage << "\r\n" << coefs.size() << "\r\n";
    for (int32_t c : coefs)
        f << c << "\r\n";
}

} // namespace testsupport
