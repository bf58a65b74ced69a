/*
 * Computes a window's top-left corner by centring the form on the owner's rectangle, or on the
 * screen when there is no owner, in 64-bit arithmetic. Each axis is then clamped onto the screen
 * on its own.
 */
#include "common/center_form.h"

#include <algorithm>
#include <cmath>

namespace common {

namespace {

int64_t centred(int64_t ownerStart, int64_t ownerSize, int64_t formSize)
{
    // Worked example: owner left 100, width 801, form 300 gives 400.5 + 100 - 150 = 350.5. Under
    // the default rounding mode, nearbyint turns that into 350.
    return static_cast<int64_t>(std::nearbyint(ownerSize / 2.0 + ownerStart - formSize / 2.0));
}

// Low bound wins, so the form's left or top edge never leaves the screen.
int32_t keepOnScreen(int64_t v, int64_t screenStart, int64_t screenSize, int64_t formSize)
{
    // Example: screen start 0, width 1920, form 2000. The min gives at most -80, and the max then
    // gives 0, so the form sits at the screen start.
    return static_cast<int32_t>(std::max(screenStart, std::min(v, screenStart + screenSize - formSize)));
}

} // namespace

FormPosition CenterFormPosition(int32_t formWidth, int32_t formHeight, const std::optional<FormRect>& owner,
                                const FormRect& screen)
{
    const FormRect& around = owner ? *owner : screen;
    const int64_t left = centred(around.left, around.width, formWidth);
    const int64_t top = centred(around.top, around.height, formHeight);
    return {keepOnScreen(left, screen.left, screen.width, formWidth),
            keepOnScreen(top, screen.top, screen.height, formHeight)};
}

} // namespace common
