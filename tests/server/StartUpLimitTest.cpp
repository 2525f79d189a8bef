// The real server started under address-space limits in small steps around
// the least limit at which it greets: below that it either cannot be loaded
// (the loader's status 127) or ends with one line and status 1; it never
// ends by a signal.
#include "tests/Sanitized.h"
#include "tests/server/fixtures/StartedServer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

testing_server::Started startUnder(rlim_t limit)
{
    return testing_server::startServer(VAKORU_SERVER, "quit\n", [limit] {
        const rlimit memory{limit, limit};
        return setrlimit(RLIMIT_AS, &memory) == 0;
    });
}

constexpr rlim_t step = 4096;

bool greets(rlim_t limit) { return startUnder(limit).status == 0; }

TEST(StartUpLimit, LimitsNearTheLeastNeverEndTheServerByASignal)
{
    if (testing_build::sanitized)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limits";
    // The least limit, in steps, at which the server greets.
    rlim_t low = 1u << 20;
    rlim_t high = rlim_t(1) << 30;
    ASSERT_FALSE(greets(low));
    ASSERT_TRUE(greets(high));
    while (high - low > step) {
        const rlim_t middle = low + (high - low) / 2 / step * step;
        (greets(middle) ? high : low) = middle;
    }

    bool endedWithTheLine = false;
    for (rlim_t limit = high - 128 * step; limit <= high + 16 * step; limit += step) {
        SCOPED_TRACE(limit);
        const testing_server::Started start = startUnder(limit);
        ASSERT_EQ(start.signal, 0) << start.errors;
        if (start.status == 0) {
            EXPECT_EQ(start.output, "ok\n.\n");
        } else if (start.status == 1) {
            EXPECT_EQ(start.output, "");
            EXPECT_EQ(start.errors, "Out of memory at start-up\n");
            endedWithTheLine = true;
        } else {
            // The dynamic loader could not map the program or its libraries.
            EXPECT_EQ(start.status, 127) << start.errors;
            EXPECT_EQ(start.output, "");
        }
    }
    EXPECT_TRUE(endedWithTheLine);
}

} // namespace
