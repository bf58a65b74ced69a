// The shared values a configuration window writes besides the model: the current-slot indexes
// the main window sets before it opens a window, and the poll tick's refresh countdown.
#pragma once

#include <cstdint>

namespace panels {

int16_t& RefreshCountdown();

} // namespace panels
