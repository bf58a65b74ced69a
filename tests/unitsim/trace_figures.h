// Figures a benchmark reads from the simulated unit's trace.
#pragma once

#include "unitsim/simulated_unit.h"

#include <cstddef>
#include <vector>

namespace unitsim {

// Bytes both ways, as the wire carries them.
std::size_t traceBytes(const std::vector<TraceEntry>& trace);

// The program's own turnaround: from the last byte of a reply the unit wrote to the first byte of
// the next frame the program sent, in microseconds (with the unit pacing the wire at baud).
struct Turnaround {
    std::size_t count = 0;
    double medianUs = 0;
    double p99Us = 0;
};
Turnaround programTurnaround(const std::vector<TraceEntry>& trace, int baud);

} // namespace unitsim
