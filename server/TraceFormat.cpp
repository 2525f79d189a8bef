/*
 * Writes the trace answer of a check. replay runs a trace simulation step by step into a buffer,
 * writing one group per step that reaches a state. writeTrace then writes the prefix and loop step
 * counts and moves the buffered groups after them. The buffer is needed because the counts come
 * first but are known only once the replay has ended.
 */
#include "server/TraceFormat.h"

#include "model/state/GlobalState.h"
#include "model/system/Transition.h"
#include "search/trace/TraceSimulation.h"
#include "server/AnswerBuffer.h"
#include "server/StateFormat.h"

namespace {

// Replays the trace into `steps`, one group per step that reaches a state;
// the number of groups.
int replay(std::ostream& steps, TraceSimulation& simulation)
{
    // Counts only groups actually written: a step that leaves no state breaks out before anything
    // of it is written.
    int written = 0;
    while (!simulation.atEnd()) {
        const Transition* const* edges = simulation.step();
        const GlobalState* reached = simulation.getState();
        if (reached == nullptr)
            break;
        writeState(steps, *reached, 1);
        for (; *edges != nullptr; ++edges)
            (*edges)->writeReference(steps);
        steps << ".\n";
        ++written;
    }
    return written;
}

} // namespace

void writeTrace(std::ostream& answer, ModelChecker& checker, const TraceHandle& prefix, const TraceHandle& loop,
                GlobalState* start)
{
    // The steps are buffered because the two count lines must come before them.
    AnswerBuffer steps;
    int written = 0;
    // With a null start nothing is replayed, so the answer is "0", "0", then ".".
    if (start != nullptr) {
        TraceSimulationHandle simulation = checker.createTraceSimulation(concatenate(prefix, loop), start);
        written = replay(steps, *simulation);
    }
    const int prefixLength = prefix->length();
    // Steps written beyond the prefix length belong to the loop: with a prefix of 3 and 5 written,
    // the counts are 3 and 2; with 2 written, 2 and 0.
    const int prefixWritten = written < prefixLength ? written : prefixLength;
    answer << prefixWritten << '\n' << written - prefixWritten << '\n';
    steps.moveTo(answer);
    answer << ".\n";
}
