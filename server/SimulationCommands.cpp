// The commands that simulate the current model: its initial state, a state
// of the client's to replay from, and the transitions and successors of a
// state the client sends.
#include "server/Commands.h"

#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "search/checker/DeadlockExpr.h"
#include "search/trace/Trace.h"
#include "server/AnswerBuffer.h"
#include "server/FrontEnd.h"
#include "server/PooledState.h"
#include "server/ProtocolError.h"
#include "server/RequestReader.h"
#include "server/StateFormat.h"
#include "server/TransitionFormat.h"

#include <list>
#include <new>
#include <vector>

namespace {

// A state block of the request, as a state of the current checker's pool.
struct RequestState {
    PooledState state;
    bool emptyZone;
};

// Runs `step`, which comes before the rest of the request is read. When
// memory runs out in it, `skipRest` reads and drops what is left of the
// request first, so that none of its lines is taken for a command.
template <class Step>
decltype(auto) beforeReading(std::istream& request, void (*skipRest)(std::istream&), Step&& step)
{
    try {
        return step();
    } catch (const std::bad_alloc&) {
        skipRest(request);
        throw;
    }
}

ModelChecker& checkerBefore(std::istream& request, void (*skipRest)(std::istream&))
{
    return beforeReading(request, skipRest, []() -> ModelChecker& { return ensureChecker(); });
}

// What follows the state block of a getSuccessor request: the transition
// list and the final line.
void skipSuccessorTail(std::istream& request)
{
    skipTransitionList(request);
    skipLines(request, 1);
}

void skipSuccessorRequest(std::istream& request)
{
    skipState(request);
    skipSuccessorTail(request);
}

void skipLine(std::istream& request) { skipLines(request, 1); }

// Reads the state block whole, also when memory runs out.
RequestState readRequestState(std::istream& request)
{
    ReceivedState received = readState(request, *frontEnd().simulationState);
    return {PooledState(received.state), received.emptyZone};
}

void writeEnabledTransitions(std::ostream& answer, ModelChecker& checker, GlobalState* state)
{
    std::list<CollectedSuccessor> enabled;
    try {
        checker.getTransitions(state, enabled);
        for (CollectedSuccessor& entry : enabled) {
            entry.second.push_back(nullptr);
            writeSuccessor(answer, *entry.first, entry.second.data(), frontEnd().zoneFormat);
            entry.first->release();
            entry.first = nullptr;
        }
    } catch (...) {
        for (CollectedSuccessor& entry : enabled) {
            if (entry.first != nullptr)
                entry.first->release();
        }
        throw;
    }
}

// The convex pieces of the state's zone in which no transition is
// possible; the state goes into the list.
void writeDeadlockedPieces(std::ostream& answer, ModelChecker& checker, PooledState state)
{
    StateList pieces;
    pieces.push_back(nullptr);
    pieces.front() = state.release();
    try {
        TCTLExpressionHandle deadlock = new CDDDeadlockExpr(checker.getSystem().get());
        deadlock->restrict(pieces);
        while (!pieces.empty()) {
            writeState(answer, *pieces.front(), frontEnd().zoneFormat);
            answer << ".\n";
            pieces.front()->release();
            pieces.pop_front();
        }
    } catch (...) {
        for (GlobalState* piece : pieces)
            piece->release();
        throw;
    }
}

} // namespace

// The simulation commands compute before they answer: a bound beyond the
// zone range fails the command with no part of its answer written.

void getInitialState(std::istream&, std::ostream& answer)
{
    ModelChecker& checker = ensureChecker();
    PooledState state(checker.getInitialState());
    System& system = *checker.getSystem();
    if (!system.isUrgent(state.get()) && system.countCommitted(state.get()) == 0
        && !system.hasEnabledUrgentSync(state.get()))
        state->delay();
    const bool kept = system.applyInvariants(state.get());
    answer << "ok\n";
    if (kept)
        writeState(answer, *state, frontEnd().zoneFormat);
    else
        answer << ".\n";
}

// The checker is rebuilt; its fresh simulation state stays until the
// client's state has been read in full.
void startState(std::istream& request, std::ostream& answer)
{
    dropChecker();
    checkerBefore(request, skipState);
    const int traceId = frontEnd().simulationState->getTraceId();
    RequestState sent = readRequestState(request);
    sent.state->setTraceId(traceId);
    answer << "ok\n.\n";
    replaceSimulationState(sent.state.release(), sent.emptyZone);
}

void getTransitions(std::istream& request, std::ostream& answer)
{
    ModelChecker& checker = checkerBefore(request, skipState);
    RequestState sent = readRequestState(request);
    AnswerBuffer found;
    if (!sent.emptyZone) {
        writeEnabledTransitions(found, checker, sent.state.get());
        writeDeadlockedPieces(found, checker, std::move(sent.state));
    }
    answer << "ok\n";
    found.moveTo(answer);
    answer << ".\n";
}

void getSuccessor(std::istream& request, std::ostream& answer)
{
    ModelChecker& checker = checkerBefore(request, skipSuccessorRequest);
    RequestState sent = beforeReading(request, skipSuccessorTail, [&] { return readRequestState(request); });
    std::vector<const Transition*> edges =
        beforeReading(request, skipLine, [&] { return readTransitionList(request, *checker.getSystem()); });
    ArgumentLine end;
    readLine(request, end);
    if (!end.isFullStop())
        throw ProtocolError("End of request expected");
    PooledState successor;
    if (!sent.emptyZone) {
        edges.push_back(nullptr);
        successor.reset(checker.getSuccessor(sent.state.get(), new OneStepTrace(edges.data())));
    }
    answer << "ok\n";
    if (successor)
        writeState(answer, *successor, frontEnd().zoneFormat);
    answer << ".\n";
}
