// Waiting for what the event loop brings, in a way GoogleTest sees. QTRY_VERIFY and QTRY_COMPARE
// report to QTest's own log, which a GoogleTest program never reads: their failure passes.
#pragma once

#include <QTest>

namespace testsupport {

// How long a condition may take on a machine whose every core is busy with something else.
constexpr int EventWaitMs = 30'000;

// Runs the event loop (deferred deletions too) until done() holds; false when it still does not
// at the deadline. Returns at once, without running the loop, when done() already holds.
template <class Done> [[nodiscard]] bool waitUntil(Done done)
{
    return QTest::qWaitFor(done, EventWaitMs);
}

} // namespace testsupport
