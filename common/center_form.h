// Where a window goes when it centres itself on its owner or on the screen.
#pragma once

#include <cstdint>
#include <optional>

namespace common {

struct FormRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct FormPosition {
    int32_t left = 0;
    int32_t top = 0;
    bool operator==(const FormPosition&) const = default;
};

// The form's centre goes to the owner's centre (the screen's without owner), rounded ties to even;
// then the form is pulled back onto the screen. A form larger than the screen keeps its top-left
// corner (and so its title bar) on the screen. Pixels, 32-bit, so wide screens do not overflow.
FormPosition CenterFormPosition(int32_t formWidth, int32_t formHeight, const std::optional<FormRect>& owner,
                                const FormRect& screen);

} // namespace common
