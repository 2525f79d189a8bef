#ifndef SEARCH_CHECKER_MODEL_CHECKER_H
#define SEARCH_CHECKER_MODEL_CHECKER_H

#include "base/Handle.h"
#include "model/property/TCTLExpression.h"
#include "search/FilterConfiguration.h"
#include "search/Options.h"
#include "search/PropertyFaults.h"
#include "search/checker/AbstractJob.h"
#include "search/checker/CostFunctions.h"
#include "search/checker/VakoruSystem.h"
#include "search/extrapolation/NormalisationInfo.h"
#include "search/pipeline/CompoundFilter.h"
#include "search/reachability/ReachabilityFilter.h"
#include "search/trace/TraceSimulation.h"
#include "search/trace/TraceStore.h"

#include <list>

// The search answers.
struct ReachabilityAnswer {
    bool found;
    // The trace id of the state found, -1 when none.
    int traceId;
};
struct LivenessAnswer {
    // For a liveness search: a witness or counter-example path was found,
    // from the root to the first id and on to the second. For leads-to:
    // the property holds (the ids are then -1).
    bool found;
    int first;
    int second;
};

// Everything a client of the search needs for one model under one set of
// options: states, enabled transitions, successors, trace replay and the
// check of a property. Between checks it keeps the last search (its
// passed-waiting list, trace store, initial state and bounds), which the
// next check may continue. The model stays active until another compiles;
// every operation compiles it again if that happened.
class ModelChecker : public VakoruSystem {
public:
    // Compiles the model with what the options need ("#tau" for trace 3,
    // "#depth" for trace 2, "#passed mode" for representation bit 16).
    // Throws InvalidOptionsException "Must use LU normalisation for
    // continous cost" for trace 3 with an extrapolation other than 0 or 3;
    // compilation failures pass.
    ModelChecker(VEKT::TimedAutomataSystem* model, const Options* options);
    ~ModelChecker() override;

    // Decides the job's property and reports status and traces to it (see
    // run). SystemException when the property does not fit the options;
    // Bug for an unsupported property type, trace option, order or
    // representation. After any exception the kept search is dropped, so
    // the next check starts afresh; the job's status is then left running.
    void modelCheck(AbstractJob* job);
    // Several properties: with the reuse option, all searches use the
    // bounds of all the properties, so that they may continue one another;
    // without it, modelCheck of each.
    void modelCheckAll(const std::list<AbstractJob*>& jobs);

    // The job's property compiled (for leads-to an OrExpr of p and q, each
    // compiled on its own). Bug "Invalid property type" for other types.
    TCTLExpressionHandle compileProperty(AbstractJob* job);
    // The check of the job's property with the given clock bounds. A
    // search that finds no witness after the property could not be
    // evaluated on a state it met (a replay of the kept search included)
    // answers maybe; a witness found keeps its verdict.
    void run(NormalisationInfo& propertyBounds, AbstractJob* job);
    // Decides whether the kept search can be continued, else sets up a new
    // trace store, takes the initial state (always taken) and chooses the
    // extrapolation; may throw SystemException (see the extrapolation
    // choice).
    void prepare(GlobalState* initialState, NormalisationInfo* propertyBounds, bool luAllowed);
    // The kept reachability stage, made on first use.
    ReachabilityFilter* getReachabilityFilter();
    ReachabilityAnswer checkReachability(const TCTLExpressionHandle& property);
    LivenessAnswer checkLiveness(const TCTLExpressionHandle& property);
    // found: the property p --> q holds.
    LivenessAnswer checkLeadsTo(const TCTLExpressionHandle& property);

    // The state reached from `state` (borrowed) along the trace, a copy
    // owned by the caller; null when the replay ends without a state, as
    // it does at a step that is no transition enabled where it is taken.
    GlobalState* getSuccessor(GlobalState* state, TraceHandle trace);
    // Appends copies of the replay's state after creation and after each
    // step (when there is one).
    void simulate(GlobalState* state, TraceHandle trace, std::list<GlobalState*>& out);
    // A replay of the trace from a copy of `start`; the caller owns it.
    TraceSimulation* createTraceSimulation(TraceHandle trace, const GlobalState* start);
    // The same from the state the job starts its checks from.
    TraceSimulation* createJobTraceSimulation(TraceHandle trace, AbstractJob* job);

    const Options& getOptions() const { return options_; }
    const FilterConfiguration& getConfiguration() const { return configuration_; }
    // The roles the searches are built from; a role replaced here plays its
    // part from the next search built on.
    FilterConfiguration& getConfiguration() { return configuration_; }
    // Whether the check in progress (or the last one) continued the
    // previous search.
    bool isReused() const { return reused_; }
    // Drops the kept reachability stage, so that no later check continues
    // a search that an exception may have left inconsistent, or one whose
    // answer was lost.
    void forgetSearch();
    // forgetSearch, and the trace store of the last check goes too: for a
    // check whose answer is lost. Allocates nothing.
    void forgetCheck();

protected:
    // Sets the process-wide settings again: verbose flag, reduction mode,
    // cost hook, factory settings and system.
    void reactivated() override;
    // Drops the kept search, its initial state and trace store.
    void release() override;

private:
    // The process-wide settings of this checker.
    void applySettings();
    // The compiled property, negated for A[] and A<>.
    TCTLExpressionHandle searchedProperty(AbstractJob* job);
    // Adds the searched property's clock bounds to `bounds`, and those of
    // the negation of each clock term evaluated before a term that may
    // fail: where such a term does not hold, the evaluation goes on.
    void addPropertyBounds(AbstractJob* job, NormalisationInfo& bounds);
    // Runs a liveness or leads-to search from `start` (none: continue the
    // kept search) into a trace-stop sink; its answer, found meaning a
    // witness was reported.
    LivenessAnswer searchWitness(pipeline::CompoundFilter<GlobalState, std::pair<int, int>>& search,
                                 const TCTLExpressionHandle& property, GlobalState* start);
    // The check of run, between the job's status running and the verdict.
    void check(NormalisationInfo& propertyBounds, AbstractJob* job);

    Options options_;
    CostFunction stopCost_ = nullptr;
    CostFunction upperCost_ = nullptr;
    CostFunction pruningCost_ = nullptr;
    FilterConfiguration configuration_;
    ReachabilityFilter* reachability_ = nullptr;
    AbstractJob* job_ = nullptr;
    GlobalState* lastInitial_ = nullptr;
    NormalisationInfo lastBounds_;
    bool differences_ = false;
    bool lastLU_ = false;
    TraceStoreHandle traceStore_;
    bool reused_ = false;
    // Of the check in progress (or the last one).
    PropertyFaults faults_;
};

#endif
