// Font size of the display windows' legends and marker rows, stepped by how much taller the
// window is than its load size.
#pragma once

#include <cstdint>

namespace analysis {

// Points for a client height against the reference height: ratio above 3 gives 24, above 2
// gives 18, above 1.75 gives 14, above 1.5 gives 12, above 1.25 gives 10, anything else 8.
float GetScaledFontSize(int32_t currentHeight, int32_t referenceHeight);

} // namespace analysis
