// Values built ahead on another thread and taken in order, with numbers skipped.
#include <gtest/gtest.h>

#include <QString>
#include <atomic>
#include <thread>
#include <vector>
#include "report/ahead_builder.h"

using namespace drellow;

namespace {

// Records which thread built the value, so a test can tell it from the calling one.
struct Built {
    qsizetype number = -1;
    std::thread::id thread;
};

TEST(AheadBuilder, TakesEachNumberOnceInOrderAndNothingOutsideOrBehind)
{
    struct Case {
        const char *name;
        qsizetype first, end, ahead;
        std::vector<qsizetype> asked;
        std::vector<bool> given;
    };
    // The end is exclusive: 10 is refused in the range 0 to 10. A refused number does no harm to
    // later ones: after 3, both 1 and a second 3 give nothing, yet 5 is still given.
    const Case cases[] = {
        {"every number", 2, 6, 2, {2, 3, 4, 5}, {true, true, true, true}},
        {"numbers skipped, then past the end", 0, 10, 3, {0, 4, 9, 10}, {true, true, true, false}},
        {"a number behind one taken, or taken twice", 0, 8, 4, {3, 1, 3, 5}, {true, false, false, true}},
        {"a look-ahead of one", 5, 9, 1, {5, 6, 8}, {true, true, true}},
        {"an empty range", 4, 4, 2, {4}, {false}},
        {"before the range", 3, 6, 2, {1, 3}, {false, true}},
    };
    for (const int threads : {1, 3})
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(threads);
        const std::thread::id caller = std::this_thread::get_id();
        AheadBuilder<Built> builder(c.first, c.end, c.ahead, threads,
                                    [](qsizetype n) { return Built{n, std::this_thread::get_id()}; });
        for (size_t i = 0; i < c.asked.size(); ++i) {
            const std::optional<Built> value = builder.take(c.asked[i]);
            ASSERT_EQ(value.has_value(), bool(c.given[i])) << c.asked[i];
            if (value) {
                EXPECT_EQ(value->number, c.asked[i]);
                // The value must come from a worker thread, even with a look-ahead of one.
                EXPECT_NE(value->thread, caller);
            }
        }
    }
}

// Leaving early, with values built and one being built, stops the thread; no more than the
// look-ahead is built past the number taken last.
TEST(AheadBuilder, LeavingEarlyStopsAfterTheValueBeingBuilt)
{
    for (const int threads : {1, 2}) {
        std::atomic<qsizetype> highest{-1};
        std::atomic<int> builds{0};
        {
            // The counters are declared outside this scope, so they outlive the builder and are
            // read only after it is destroyed.
            AheadBuilder<qsizetype> builder(0, 1000000, 4, threads, [&](qsizetype n) {
                qsizetype seen = highest.load();
                // Raises the maximum without a lock: a failed exchange reloads seen, and the loop
                // ends once a value at least as high is stored.
                while (seen < n && !highest.compare_exchange_weak(seen, n)) {
                }
                ++builds;
                return n;
            });
            ASSERT_EQ(builder.take(10).value_or(-1), 10);
        }
        // With 10 taken and a look-ahead of 4, the highest number allowed is 14, and 0 to 14 makes
        // 15 builds.
        EXPECT_LE(highest.load(), 10 + 4) << threads;
        EXPECT_LE(builds.load(), 15) << threads;
    }
}

} // namespace
