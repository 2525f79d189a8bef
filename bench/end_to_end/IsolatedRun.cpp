/*
 * Runs runProperty in a forked child and carries its result back to the parent as one line of text
 * through a pipe. The child encodes the PropertyRun and writes it. The parent reads until end of
 * file, then reaps the child with wait4 to get its resource usage. It decodes the text unless a
 * signal killed the child.
 */
#include "bench/end_to_end/IsolatedRun.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal (EINTR) is retried; end of file or any other error
        // returns what has been gathered so far.
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            return text;
    }
}

void writeAll(int fd, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t put = write(fd, text.data() + sent, text.size() - sent);
        // Any failure other than EINTR ends silently, leaving a short or empty answer, which
        // decode reports as no answer.
        if (put > 0)
            sent += static_cast<size_t>(put);
        else if (errno != EINTR)
            return;
    }
}

// The run as one line of fields, the error last: it may hold blanks.
std::string encode(const PropertyRun& run)
{
    std::ostringstream out;
    out << run.checked << ' ' << run.status << ' ' << run.successors << ' ' << run.stored << ' ' << run.inserts
        << ' ' << run.met << ' ' << run.compared << ' ' << run.seconds << ' ' << run.error;
    return out.str();
}

PropertyRun decode(const std::string& text)
{
    PropertyRun run;
    std::istringstream in(text);
    in >> run.checked >> run.status >> run.successors >> run.stored >> run.inserts >> run.met >> run.compared >>
        run.seconds;
    // A missing or unreadable numeric field, as in the empty answer of a child that wrote nothing,
    // fails the stream; the whole run is reset so no partial counters survive.
    if (!in) {
        run = PropertyRun();
        run.error = "no answer from the child";
        return run;
    }
    // Skips only the one blank that encode puts before the error, so any blanks the error itself
    // starts with are kept.
    in.get();
    std::getline(in, run.error);
    return run;
}

} // namespace

IsolatedRun runIsolated(const std::string& document, const std::string& property, int order, int reduction,
                        unsigned limitSeconds)
{
    IsolatedRun result;
    int channel[2];
    if (pipe(channel) != 0) {
        result.run.error = "no pipe";
        return result;
    }
    // Empties the stdio buffers before fork, so the child starts with none of the parent's pending
    // output.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        result.run.error = "no child";
        return result;
    }
    if (child == 0) {
        close(channel[0]);
        // Unhandled, SIGALRM ends the child, which the parent reads below as the time limit; a
        // limit of 0 sets no alarm.
        alarm(limitSeconds);
        writeAll(channel[1], encode(runProperty(document, property, order, reduction)));
        close(channel[1]);
        _exit(0);
    }
    // The parent's copy of the write end must be closed, or readAll would never see end of file.
    close(channel[1]);
    const std::string answer = readAll(channel[0]);
    close(channel[0]);
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and returns its usage, so peakKiB is the child's alone.
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.peakKiB = usage.ru_maxrss;
    if (WIFSIGNALED(status)) {
        result.timedOut = WTERMSIG(status) == SIGALRM;
        result.run = PropertyRun();
        result.run.error = result.timedOut ? "time limit" : "died by signal " + std::to_string(WTERMSIG(status));
        return result;
    }
    result.run = decode(answer);
    return result;
}
