// The design-time properties of a control, stored by name in the order they were written. Names
// match without regard to case; a value equal to its default may be left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

class PropertyBag {
public:
    // Stores value under name; a value equal to its default is not stored.
    void WriteProperty(std::string_view name, int64_t value, int64_t defaultValue);
    // The stored value, or the default when name is not stored.
    int64_t ReadProperty(std::string_view name, int64_t defaultValue) const;
    // A stored value that does not fit 32 bits cannot be read into a 32-bit property: the default stays.
    int32_t ReadLong(std::string_view name, int32_t defaultValue) const;
    int16_t ReadInteger(std::string_view name, int16_t defaultValue) const;
    bool ReadBoolean(std::string_view name, bool defaultValue) const;
    uint32_t ReadColor(std::string_view name, uint32_t defaultValue) const;

    const std::vector<std::pair<std::string, int64_t>>& entries() const { return entries_; }

private:
    const std::pair<std::string, int64_t>* find(std::string_view name) const;

    std::vector<std::pair<std::string, int64_t>> entries_;
};

} // namespace common
