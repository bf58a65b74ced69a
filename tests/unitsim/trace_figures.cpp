/*
 * Reads benchmark figures from a trace: total bytes both ways, and the program's turnaround, which
 * pairs a reply with the next real frame in and reports the sorted gaps' median and 99th
 * percentile.
 */
#include "unitsim/trace_figures.h"

#include <algorithm>
#include <chrono>

namespace unitsim {

std::size_t traceBytes(const std::vector<TraceEntry>& trace)
{
    std::size_t bytes = 0;
    for (const TraceEntry& e : trace)
        bytes += e.bytes.size();
    return bytes;
}

Turnaround programTurnaround(const std::vector<TraceEntry>& trace, int baud)
{
    // Ten bits a byte: at 115200 baud, about 86.8 µs a byte.
    const double byteUs = 10e6 / baud;
    std::vector<double> gaps;
    const TraceEntry* lastReply = nullptr;
    for (const TraceEntry& e : trace) {
        if (e.dir == TraceEntry::Dir::Out) {
            lastReply = &e;
            continue;
        }
        // Frames before the first reply, garbage, and later frames before the next reply are not
        // counted.
        if (!lastReply || e.kind == TraceEntry::Kind::Garbage)
            continue;
        // An incoming frame is stamped when its last byte had crossed the paced wire.
        const double firstByteUs =
            std::chrono::duration<double, std::micro>(e.time - lastReply->time).count() -
            byteUs * static_cast<double>(e.bytes.size());
        gaps.push_back(firstByteUs);
        lastReply = nullptr;
    }
    Turnaround t;
    t.count = gaps.size();
    if (gaps.empty())
        return t;
    std::sort(gaps.begin(), gaps.end());
    t.medianUs = gaps[gaps.size() / 2];
    // With at most 100 gaps this index is the last one, so p99 is the largest gap.
    t.p99Us = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
    return t;
}

} // namespace unitsim
