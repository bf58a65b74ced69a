// Numbered application errors that the record and file routines raise for their callers to trap.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace settings {

inline constexpr uint32_t errCoefficientBlock = 0x80040000u;
inline constexpr uint32_t errBroadbandBounds = 0x80040001u;

class ApplicationError : public std::runtime_error {
public:
    ApplicationError(uint32_t number, std::string source, const std::string& description)
        : std::runtime_error(description), number_(number), source_(std::move(source))
    {
    }
    uint32_t number() const { return number_; }
    const std::string& source() const { return source_; }

private:
    uint32_t number_;
    std::string source_;
};

} // namespace settings
