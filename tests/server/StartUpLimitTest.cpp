// The real server started under address-space limits in small steps around
// the least limit at which it greets: below that it either cannot be loaded
// (the loader's status 127) or ends with one line and status 1; it never
// ends by a signal.
#include "tests/Sanitized.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Start {
    // The exit status, or -1 when the process ended by a signal.
    int status = -1;
    int signal = 0;
    std::string output;
    std::string errors;
};

std::string readAll(int descriptor)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            return text;
    }
}

// Starts the server with `limit` bytes of address space and "quit" waiting
// on its standard input, which a file holds so that nothing blocks.
Start startUnder(rlim_t limit)
{
    Start start;
    FILE* in = std::tmpfile();
    FILE* out = std::tmpfile();
    FILE* errors = std::tmpfile();
    if (in == nullptr || out == nullptr || errors == nullptr)
        return start;
    std::fputs("quit\n", in);
    std::fflush(in);
    std::rewind(in);
    const pid_t child = fork();
    if (child == 0) {
        dup2(fileno(in), STDIN_FILENO);
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(errors), STDERR_FILENO);
        const rlimit memory{limit, limit};
        if (setrlimit(RLIMIT_AS, &memory) != 0)
            _exit(126);
        execl(VAKORU_SERVER, VAKORU_SERVER, static_cast<char*>(nullptr));
        _exit(125);
    }
    int waitStatus = 0;
    while (child > 0 && waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    if (child > 0 && WIFEXITED(waitStatus))
        start.status = WEXITSTATUS(waitStatus);
    if (child > 0 && WIFSIGNALED(waitStatus))
        start.signal = WTERMSIG(waitStatus);
    std::rewind(out);
    std::rewind(errors);
    start.output = readAll(fileno(out));
    start.errors = readAll(fileno(errors));
    std::fclose(in);
    std::fclose(out);
    std::fclose(errors);
    return start;
}

constexpr rlim_t step = 4096;

bool greets(rlim_t limit) { return startUnder(limit).status == 0; }

TEST(StartUpLimit, NoLimitEndsTheServerByASignal)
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
        const Start start = startUnder(limit);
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
