/*
 * Turns two-line transition references in a request into Transition pointers checked against a
 * System. It reads lists of them, or skips such lists without storing anything, and writes one
 * successor entry of a transition list. readTransitionList reads each reference through
 * readTransition, so every check of one reference applies to every element.
 */
#include "server/TransitionFormat.h"

#include "model/system/Process.h"
#include "model/system/System.h"
#include "model/system/Transition.h"
#include "server/ProtocolError.h"
#include "server/RequestReader.h"
#include "server/StateFormat.h"

#include <new>

namespace {

int readNumber(std::istream& request)
{
    ArgumentLine line;
    readLine(request, line);
    return readInt(line.text);
}

} // namespace

const Transition* readTransition(std::istream& request, const System& system)
{
    // Both lines are read before any range check, so a reference that is out of range has already
    // been consumed when the error is raised.
    int process = readNumber(request);
    int edge = readNumber(request);
    if (process < 0)
        throw ProtocolError("Bad process index");
    if (process >= system.getProcessCount())
        throw ProtocolError("Transition inconsistent with current system");
    if (edge < 1)
        throw ProtocolError("Bad edge number");
    const std::vector<TransitionHandle>& edges = system.getProcess(process)->getTransitions();
    if (size_t(edge) > edges.size())
        throw ProtocolError("Transition inconsistent with current system");
    // Edge numbers count from 1, so edge 1 is element 0 of the process's transitions.
    return edges[size_t(edge) - 1].get();
}

std::vector<const Transition*> readTransitionList(std::istream& request, const System& system)
{
    int count = readNumber(request);
    if (count < 0)
        throw ProtocolError("Bad number of transitions");
    std::vector<const Transition*> transitions;
    for (int k = 0; k < count; ++k) {
        const Transition* transition = readTransition(request, system);
        try {
            transitions.push_back(transition);
        } catch (const std::bad_alloc&) {
            // Skips the references after the one just read, two lines each: with count 4 failing
            // at k = 1, that is 2 * (4 - 1 - 1) = 4 lines. long long keeps 2 * count from
            // overflowing int.
            skipLines(request, 2 * (static_cast<long long>(count) - k - 1));
            throw;
        }
    }
    return transitions;
}

void skipTransitionList(std::istream& request)
{
    ArgumentLine line;
    readLine(request, line);
    int count = 0;
    // A count line that fails to parse, or holds zero or less, skips no further lines.
    if (parseInt(line.text, count) && count > 0)
        skipLines(request, 2 * static_cast<long long>(count));
}

void writeSuccessor(std::ostream& answer, const GlobalState& state, const Transition* const* edges,
                    int zoneFormat)
{
    writeState(answer, state, zoneFormat);
    // The edge array ends at the first null pointer.
    for (; *edges != nullptr; ++edges)
        (*edges)->writeReference(answer);
    answer << ".\n";
}
