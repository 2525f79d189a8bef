// The commands that simulate the current model: its initial state, a state
// of the client's to replay from, and the transitions and successors of a
// state the client sends.
#include "server/Commands.h"

#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "search/checker/DeadlockExpr.h"
#include "search/trace/Trace.h"
#include "server/FrontEnd.h"
#include "server/PooledState.h"
#include "server/ProtocolError.h"
#include "server/RequestReader.h"
#include "server/StateFormat.h"
#include "server/TransitionFormat.h"

#include <list>
#include <sstream>
#include <vector>

namespace {

// A state block of the request, as a state of the current checker's pool.
struct RequestState {
    PooledState state;
    bool emptyZone;
};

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
    pieces.push_back(state.release());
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
    ensureChecker();
    const int traceId = frontEnd().simulationState->getTraceId();
    RequestState sent = readRequestState(request);
    sent.state->setTraceId(traceId);
    replaceSimulationState(sent.state.release(), sent.emptyZone);
    answer << "ok\n.\n";
}

void getTransitions(std::istream& request, std::ostream& answer)
{
    ModelChecker& checker = ensureChecker();
    RequestState sent = readRequestState(request);
    std::ostringstream found;
    if (!sent.emptyZone) {
        writeEnabledTransitions(found, checker, sent.state.get());
        writeDeadlockedPieces(found, checker, std::move(sent.state));
    }
    answer << "ok\n" << found.str() << ".\n";
}

void getSuccessor(std::istream& request, std::ostream& answer)
{
    ModelChecker& checker = ensureChecker();
    RequestState sent = readRequestState(request);
    std::vector<const Transition*> edges = readTransitionList(request, *checker.getSystem());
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
