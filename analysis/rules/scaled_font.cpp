/*
 * Picks the legend font size from the ratio of the window's height to its load height.
 */
#include "analysis/rules/scaled_font.h"

namespace analysis {

float GetScaledFontSize(int32_t currentHeight, int32_t referenceHeight)
{
    if (referenceHeight <= 0)
        return 8.0f;
    const double r = static_cast<double>(currentHeight) / referenceHeight;
    struct Step {
        double above;
        float points;
    };
    // The steps are checked from the largest down and each test is strict, so a ratio of exactly 2
    // gives 14.
    constexpr Step steps[] = {{3.0, 24.0f}, {2.0, 18.0f}, {1.75, 14.0f}, {1.5, 12.0f}, {1.25, 10.0f}};
    for (const Step& s : steps)
        if (r > s.above)
            return s.points;
    return 8.0f;
}

} // namespace analysis
