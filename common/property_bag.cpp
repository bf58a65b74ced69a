/*
 * Keeps control properties as name/value pairs in a vector, searched linearly with
 * case-insensitive names. A write first removes any entry of that name and then appends, so a
 * rewritten name moves to the end and a default value leaves no entry. The typed readers go
 * through ReadProperty and fall back to their default outside their type's range.
 */
#include "common/property_bag.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace common {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as
               // negative values.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

template <class T>
T readAs(const PropertyBag& bag, std::string_view name, T defaultValue, int64_t low, int64_t high)
{
    const int64_t v = bag.ReadProperty(name, defaultValue);
    // For ReadInteger a stored 40000 exceeds 32767, so the default comes back instead of a wrapped
    // value.
    return v < low || v > high ? defaultValue : static_cast<T>(v);
}

} // namespace

const std::pair<std::string, int64_t>* PropertyBag::find(std::string_view name) const
{
    for (const auto& entry : entries_) {
        if (sameName(entry.first, name)) {
            return &entry;
        }
    }
    return nullptr;
}

void PropertyBag::WriteProperty(std::string_view name, int64_t value, int64_t defaultValue)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return sameName(e.first, name); });
    if (it != entries_.end()) {
        entries_.erase(it);
    }
    if (value != defaultValue) {
        entries_.emplace_back(std::string(name), value);
    }
}

int64_t PropertyBag::ReadProperty(std::string_view name, int64_t defaultValue) const
{
    const auto* entry = find(name);
    return entry ? entry->second : defaultValue;
}

int32_t PropertyBag::ReadLong(std::string_view name, int32_t defaultValue) const
{
    return readAs<int32_t>(*this, name, defaultValue, std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max());
}

int16_t PropertyBag::ReadInteger(std::string_view name, int16_t defaultValue) const
{
    return readAs<int16_t>(*this, name, defaultValue, std::numeric_limits<int16_t>::min(),
                           std::numeric_limits<int16_t>::max());
}

bool PropertyBag::ReadBoolean(std::string_view name, bool defaultValue) const
{
    // The default becomes -1 or 0, so an absent name returns it unchanged and any nonzero stored
    // value reads as true.
    return ReadProperty(name, defaultValue ? -1 : 0) != 0;
}

// Colours are 32-bit values whose top bit names a system colour: read as signed or unsigned.
uint32_t PropertyBag::ReadColor(std::string_view name, uint32_t defaultValue) const
{
    const int64_t v = ReadProperty(name, defaultValue);
    // Negative values are accepted as the same 32 bits: a stored -2147483633 reads as 0x8000000F.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<uint32_t>::max()) {
        return defaultValue;
    }
    return static_cast<uint32_t>(v);
}

} // namespace common
