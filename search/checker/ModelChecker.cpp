/*
 * Drives property checks of one compiled timed-automata model. The constructor fixes the options
 * and filter roles. Each check compiles the property, gathers clock bounds, prepares an initial
 * state and runs a reachability, liveness or leads-to search built from configuration_. prepare
 * decides whether the kept reachability stage can be continued with its trace store, lastInitial_
 * and lastBounds_, or must be rebuilt, and chooses the normalisation filter. check turns the
 * answer into a job status and traces. The answer is flipped for properties searched through their
 * negation.
 */
#include "search/checker/ModelChecker.h"

#include "base/Exceptions.h"
#include "model/code/Expressions.h"
#include "model/property/ClockExpr.h"
#include "model/property/PropertyEvaluation.h"
#include "model/property/TCTLExpressions.h"
#include "model/tables/ClockInfo.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/Verbose.h"
#include "search/OptionKeys.h"
#include "search/StageRoles.h"
#include "search/checker/CheckerExceptions.h"
#include "search/checker/CheckerFactories.h"
#include "search/checker/DeadlockExpr.h"
#include "search/checker/JobProgressFilter.h"
#include "search/liveness/LeadsToChecker.h"
#include "search/liveness/LivenessChecker.h"
#include "search/reachability/StopSink.h"
#include "search/successor/ReductionMode.h"
#include "search/trace/MemoryTraceStore.h"

#include <memory>

namespace {

// Cost functions travel through setProperty as void*, so each is cast here.
void* asValue(CostFunction function) { return reinterpret_cast<void*>(function); }

// Raises the time clock's upper bound in the info as far as a zone bound
// goes, so that the extrapolation never widens it.
void unboundTimeClock(NormalisationInfo& info)
{
    const int clock = ClockInfo::timeClock();
    // A negative id means the model has no time clock, so the info is left as it is.
    if (clock < 0)
        return;
    // Constants of the term's own: the process-wide cache would keep them.
    const ExpressionHandle index(new Constant(clock));
    const ExpressionHandle zero(new Constant(0));
    const ExpressionHandle bound(new Constant(ClockConstraint::maxBound));
    // A term bounding the time clock by maxBound. Visiting it records that bound in the info.
    ClockConstraint term(index, zero, bound, false, {clock},
                         {}, ClockConstraint::maxBound, ClockConstraint::maxBound);
    ClockExpr(term).accept(info);
}

} // namespace

ModelChecker::ModelChecker(VEKT::TimedAutomataSystem* model, const Options* options)
    : VakoruSystem(model, options->trace == 3, options->trace == 2, (options->representation & 16) != 0),
      options_(*options)
{
    // Continuous cost (trace 3) forces LU extrapolation. With extrapolation 0 it becomes 3,
    // extrapolation 3 is kept, and any other value, for example 2, throws.
    if (options_.trace == 3) {
        if (options_.extrapolation == 0)
            options_.extrapolation = 3;
        else if (options_.extrapolation != 3)
            throw InvalidOptionsException("%s", "Must use LU normalisation for continous cost");
    }
    // Depth cost for trace 2 and time cost for trace 3. Other trace options leave all cost
    // functions null, which prepare requires before it continues a kept search.
    if (options_.trace == 2) {
        stopCost_ = depthCost;
        pruningCost_ = depthCost;
    } else if (options_.trace == 3) {
        stopCost_ = timeCost;
        pruningCost_ = timeCost;
    }
    configuration_.set(role::PROGRESS_FILTER, createJobProgressFilter);
    // With order 2, the random transition filter plays the part of the new-transition filter.
    if (options_.order == 2)
        configuration_.alias(role::NEW_TRANSITION_FILTER, role::RANDOM_TRANSITION_FILTER);
    applySettings();
    try {
        // The constructor's initial state becomes lastInitial_. release or the destructor gives it
        // back.
        lastInitial_ = getInitialState();
    } catch (...) {
        // The factories keep no system of a checker never made.
        setCurrentSystem(nullptr);
        throw;
    }
}

ModelChecker::~ModelChecker()
{
    // Only the active checker clears the process-wide system, so destroying an inactive checker
    // leaves another one's system in place.
    if (getActive() == this)
        setCurrentSystem(nullptr);
    // The stage was handed raw pointers to the system and trace store, so it goes before the trace
    // store handle is dropped.
    delete reachability_;
    traceStore_ = nullptr;
    if (lastInitial_)
        lastInitial_->release();
}

void ModelChecker::applySettings()
{
    setVerbose(options_.verbose);
    setReductionMode(options_.reduction);
    // For shortest-depth traces, the "#depth" meta variable and depthCost are set process-wide
    // each time this checker becomes active.
    if (options_.trace == 2) {
        setDepthIndex(VariableInfo::metas().findVariable("#depth"));
        GlobalState::setCostFunction(depthCost);
    }
    setFactoryOptions(options_);
    // The system is made current last, after the settings that belong to it.
    setCurrentSystem(getSystem());
}

void ModelChecker::reactivated() { applySettings(); }

void ModelChecker::release()
{
    // The stage goes first since it points into the system and trace store released next.
    forgetSearch();
    setCurrentSystem(nullptr);
    traceStore_ = nullptr;
    if (lastInitial_)
        lastInitial_->release();
    // Nulled so that the destructor does not release the same state again.
    lastInitial_ = nullptr;
    job_ = nullptr;
}

void ModelChecker::forgetSearch()
{
    delete reachability_;
    reachability_ = nullptr;
    // With no kept stage, nothing can be continued.
    reused_ = false;
}

void ModelChecker::forgetCheck()
{
    forgetSearch();
    traceStore_ = nullptr;
}

TCTLExpressionHandle ModelChecker::compileProperty(AbstractJob* job)
{
    base::Handle<CommonBuilder> builder = getBuilder();
    // Only the reachability query folds conjunctions with deadlock into one
    // term; the liveness search restricts by every term on its own.
    switch (job->getType()) {
    case AG:
    case EF:
        return mendDeadlockConjunctions(builder->compileProperty(job->getExpression()));
    case EG:
    case AF:
        return builder->compileProperty(job->getExpression());
    case LEADSTO: {
        const VEKT::expression_t expression = job->getExpression();
        // A leads-to expression holds p and q as sub-expressions 0 and 1, so fewer than two is
        // rejected.
        if (expression.empty() || expression.getSize() < 2)
            throw Bug("Invalid property type");
        TCTLExpressionHandle p = mendDeadlockConjunctions(builder->compileProperty(expression[0]));
        TCTLExpressionHandle q = builder->compileProperty(expression[1]);
        // p and q travel together as the two operands of one OrExpr.
        return new OrExpr(p, q);
    }
    default:
        throw Bug("Invalid property type");
    }
}

TCTLExpressionHandle ModelChecker::searchedProperty(AbstractJob* job)
{
    TCTLExpressionHandle property = compileProperty(job);
    const PropertyType type = job->getType();
    // A[] p is searched as E<> not p and A<> p as E[] not p. check flips the verdict for these
    // types.
    if (type == AG || type == AF)
        property = property->negate();
    return property;
}

void ModelChecker::addPropertyBounds(AbstractJob* job, NormalisationInfo& bounds)
{
    const TCTLExpressionHandle property = searchedProperty(job);
    property->accept(bounds);
    PropertyEvaluation(property, PropertyEvaluation::Use::fails).acceptNegatedClockTermsBeforeFailures(bounds);
}

void ModelChecker::modelCheck(AbstractJob* job)
{
    compile();
    NormalisationInfo bounds;
    addPropertyBounds(job, bounds);
    run(bounds, job);
}

void ModelChecker::modelCheckAll(const std::list<AbstractJob*>& jobs)
{
    // Without reuse, each job gets bounds of its own property only.
    if (!options_.reuse) {
        for (AbstractJob* job : jobs)
            modelCheck(job);
        return;
    }
    compile();
    NormalisationInfo bounds;
    // With reuse, all jobs share one merged bound set. prepare's comparison with lastBounds_ can
    // then match, and a later job may continue the previous search.
    for (AbstractJob* job : jobs)
        addPropertyBounds(job, bounds);
    for (AbstractJob* job : jobs)
        run(bounds, job);
}

void ModelChecker::run(NormalisationInfo& propertyBounds, AbstractJob* job)
{
    // Compiles again in case another model became active since the last call.
    compile();
    job_ = job;
    try {
        check(propertyBounds, job);
    } catch (...) {
        // The search may be half done after an exception, so it and its trace store are dropped
        // and the next check starts afresh.
        forgetCheck();
        job_ = nullptr;
        throw;
    }
    // The kept stage is told of no job between checks, so it holds no pointer to a finished job.
    if (reachability_)
        reachability_->setProperty(option::JOB, nullptr);
    job_ = nullptr;
}

void ModelChecker::check(NormalisationInfo& propertyBounds, AbstractJob* job)
{
    job->setStatus(RUNNING);
    faults_.clear();
    TCTLExpressionHandle property = searchedProperty(job);
    const PropertyType type = job->getType();

    // LU extrapolation is allowed only for reachability properties without a deadlock term.
    const bool lu = (type == AG || type == EF) && !containsDeadlock(job->getExpression());
    // A copy, because prepare may add the time clock bound. The caller's bounds, shared across
    // jobs by modelCheckAll, stay unchanged.
    NormalisationInfo bounds = propertyBounds;
    GlobalState* initial = newState();
    try {
        job->initialState(initial);
    } catch (...) {
        // Until prepare takes it, the state belongs here. On failure it goes back to its pool.
        initial->release();
        throw;
    }
    // From here prepare owns the initial state. It releases it, or keeps it as lastInitial_.
    prepare(initial, &bounds, lu);

    const int representation = options_.representation;
    const bool under = representation == 2 || representation > 3;
    // differences_ was set by prepare, so this test must come after it.
    const bool differenceTrouble = differences_ && hasClockAssignments();
    // Representation 3, or difference constraints together with clock assignments, make the search
    // an over-approximation, so a found state is not conclusive.
    const bool over = representation == 3 || differenceTrouble;
    if (under && differenceTrouble) {
        job->error("Cannot use under-approximation for system with expressions over clock differences and "
                   "non-zero assignments to clocks.");
        return;
    }

    bool found;
    int first;
    int second = -1;
    switch (type) {
    case AG:
    case EF: {
        const ReachabilityAnswer answer = checkReachability(property);
        found = answer.found;
        first = answer.traceId;
        break;
    }
    case EG:
    case AF: {
        const LivenessAnswer answer = checkLiveness(property);
        found = answer.found;
        first = answer.first;
        second = answer.second;
        break;
    }
    case LEADSTO: {
        const LivenessAnswer answer = checkLeadsTo(property);
        // checkLeadsTo already inverted its answer, so found is true again exactly when a
        // counter-example was reported. This matches AG and AF, which also search for a violation.
        found = !answer.found;
        first = answer.first;
        second = answer.second;
        break;
    }
    default:
        throw Bug("Unsupported property type.");
    }

    // Where the property could not be evaluated, a search that found
    // nothing has not looked.
    const bool undecided = under || faults_.met();
    // found and exact gives 0, found and over gives 1, not found and undecided gives 1, and not
    // found and exact gives 2. For example, an exact AG search that finds a bad state gives 0,
    // flipped to 2, which is NOT_SATISFIED.
    int verdict = found ? (over ? 1 : 0) : (undecided ? 1 : 2);
    if (type == AG || type == AF || type == LEADSTO)
        verdict = 2 - verdict;
    // Traces are made only for a conclusive find and a trace option other than 0. The second trace
    // runs on from first to second, as for liveness loops.
    if (found && !over && options_.trace != 0)
        job->setTraces(traceStore_->createTrace(first), traceStore_->createTrace(first, second));
    // Indexed by the verdict 0 to 2.
    static const int statusOf[] = {SATISFIED, MAYBE_SATISFIED, NOT_SATISFIED};
    job->setStatus(statusOf[verdict]);
}

void ModelChecker::prepare(GlobalState* initialState, NormalisationInfo* propertyBounds, bool luAllowed)
{
    // Until it is the last initial state, a failure returns the state to
    // its pool.
    try {
        // The time clock bound enters before the copy and comparison below, so it is part of
        // lastBounds_.
        if (options_.trace == 3)
            unboundTimeClock(*propertyBounds);
        // The system's own bounds are merged into a copy only to detect difference constraints.
        // lastBounds_ keeps just the property's bounds.
        NormalisationInfo merged = *propertyBounds;
        getSystem()->accept(merged);
        differences_ = merged.hasDifferences();

        // The kept search continues only when everything that shapes it is unchanged: the bounds,
        // the initial state and the LU choice. It also needs no difference constraints, no cost
        // functions, representation other than 2 and the reuse option.
        if (reachability_ && !differences_ && *propertyBounds == lastBounds_ && lastInitial_ &&
            initialState->equals(lastInitial_) && !stopCost_ && !upperCost_ && !pruningCost_ &&
            options_.representation != 2 && options_.reuse && luAllowed == lastLU_) {
            // On reuse the new state equals lastInitial_, which stands for it, so the new one is
            // given back.
            initialState->release();
            reused_ = true;
            return;
        }
        reused_ = false;
        if (options_.trace == 0)
            traceStore_ = new NullTraceStore;
        else
            traceStore_ = new MemoryTraceStore;
    } catch (...) {
        initialState->release();
        throw;
    }
    if (lastInitial_)
        lastInitial_->release();
    lastInitial_ = initialState;
    // The initial state gets its trace id from the new store before any search stores successors.
    lastInitial_->setTraceId(traceStore_->store(nullptr, -1));
    lastBounds_ = *propertyBounds;
    lastLU_ = luAllowed;

    const char* extrapolation = nullptr;
    // Extrapolation 0 is automatic: difference normalisation when there are difference
    // constraints, else LU when allowed, else local. 1 forces difference normalisation. 2 and 3
    // demand no difference constraints. 3 also needs LU to be allowed.
    switch (options_.extrapolation) {
    case 0:
        extrapolation = differences_ ? role::DIFFERENCE_NORMALISATION_FILTER
                        : luAllowed  ? role::LU_LOCAL_NORMALISATION_FILTER
                                     : role::LOCAL_NORMALISATION_FILTER;
        break;
    case 1:
        extrapolation = role::DIFFERENCE_NORMALISATION_FILTER;
        break;
    case 2:
    case 3:
        if (differences_)
            throw SystemException("%s", "Need difference extrapolation for system with difference constraints");
        if (options_.extrapolation == 2)
            extrapolation = role::LOCAL_NORMALISATION_FILTER;
        else if (!luAllowed)
            throw SystemException("%s", "Cannot use LU extrapolation for this property");
        else
            extrapolation = role::LU_LOCAL_NORMALISATION_FILTER;
        break;
    default:
        if (differences_)
            throw SystemException("%s", "Need difference extrapolation for system with difference constraints");
        break;
    }
    // With no choice made, the normalisation alias set earlier stays.
    if (extrapolation)
        configuration_.alias(role::NORMALISATION_FILTER, extrapolation);
    // The old stage was built with the old trace store and normalisation, so the next
    // getReachabilityFilter call builds a new one.
    forgetSearch();
}

ReachabilityFilter* ModelChecker::getReachabilityFilter()
{
    // Reuse flag, list factory, system, trace store and faults are given once, when the stage is
    // made.
    if (!reachability_) {
        reachability_ = createReachabilityFilter(configuration_);
        bool reuse = options_.reuse;
        reachability_->setProperty(option::REUSE, &reuse);
        reachability_->setProperty(option::PWLISTFACTORY, reinterpret_cast<void*>(&createPassedWaitingList));
        reachability_->setProperty(option::SYSTEM, getSystem().get());
        reachability_->setProperty(option::TRACESTORE, traceStore_.get());
        reachability_->setProperty(option::PROPERTY_FAULTS, &faults_);
    }
    // Bounds, silence and the job are given on every call, since the job changes from check to
    // check and run clears it.
    reachability_->setProperty(option::EXPRESSION_INFO, &lastBounds_);
    bool silent = !options_.progress;
    reachability_->setProperty(option::SILENT, &silent);
    reachability_->setProperty(option::JOB, job_);
    return reachability_;
}

ReachabilityAnswer ModelChecker::checkReachability(const TCTLExpressionHandle& property)
{
    ReachabilityFilter* stage = getReachabilityFilter();
    std::unique_ptr<StopSink> sink;
    // Trace options 0 and 1 stop at the first state found. Options 2 and 3 use a MinCostSink with
    // stopCost_.
    switch (options_.trace) {
    case 0:
    case 1:
        sink = std::make_unique<StopSink>(stage, stopCost_);
        break;
    case 2:
    case 3:
        sink = std::make_unique<MinCostSink>(stage, stopCost_);
        break;
    default:
        throw Bug("Cannot handle the requested trace type.");
    }
    stage->connect(sink.get());
    stage->setProperty(option::EXPRESSION, property.get());
    stage->setProperty(option::PRUNING, asValue(pruningCost_));
    stage->setProperty(option::INFCOST, asValue(stopCost_));
    stage->setProperty(option::SUPCOST, asValue(upperCost_));
    int passedSize = options_.passedSize;
    stage->setProperty(option::PASSEDSIZE, &passedSize);
    stage->start();
    // A null input continues the kept search rather than starting again from the initial state.
    stage->put(reused_ ? nullptr : lastInitial_);
    stage->finish();
    const GlobalState* kept = sink->getState();
    // The sink's state gives the trace id. With no state the answer is not found, with -1.
    return kept ? ReachabilityAnswer{true, kept->getTraceId()} : ReachabilityAnswer{false, -1};
}

LivenessAnswer ModelChecker::searchWitness(pipeline::CompoundFilter<GlobalState, std::pair<int, int>>& search,
                                           const TCTLExpressionHandle& property, GlobalState* start)
{
    // The sink lives on this stack frame, and the search is connected to it only for this call.
    TraceStopSink sink(&search);
    search.connect(&sink);
    search.setProperty(option::PASSEDLISTFACTORY, reinterpret_cast<void*>(&createPassedList));
    search.setProperty(option::SYSTEM, getSystem().get());
    search.setProperty(option::TRACESTORE, traceStore_.get());
    search.setProperty(option::EXPRESSION_INFO, &lastBounds_);
    search.setProperty(option::PROPERTY_FAULTS, &faults_);
    search.setProperty(option::EXPRESSION, property.get());
    int passedSize = options_.passedSize;
    search.setProperty(option::PASSEDSIZE, &passedSize);
    search.start();
    search.put(start);
    search.finish();
    return {sink.isFound(), sink.getFirst(), sink.getSecond()};
}

LivenessAnswer ModelChecker::checkLiveness(const TCTLExpressionHandle& property)
{
    // The liveness checker is built anew each time, so it always starts from lastInitial_, even
    // when prepare chose reuse.
    std::unique_ptr<LivenessChecker> checker(createLivenessChecker(configuration_));
    return searchWitness(*checker, property, lastInitial_);
}

LivenessAnswer ModelChecker::checkLeadsTo(const TCTLExpressionHandle& property)
{
    // The leads-to checker runs on the kept reachability stage. With reuse, it continues that
    // stage's search through a null start.
    std::unique_ptr<LeadsToChecker> checker(createLeadsToChecker(getReachabilityFilter(), configuration_));
    LivenessAnswer answer = searchWitness(*checker, property, reused_ ? nullptr : lastInitial_);
    // The sink reports a counter-example, so the property holds when none was found.
    answer.found = !answer.found;
    return answer;
}

TraceSimulation* ModelChecker::createTraceSimulation(TraceHandle trace, const GlobalState* start)
{
    return new TraceSimulation(std::move(trace), getSystem(), start, configuration_);
}

TraceSimulation* ModelChecker::createJobTraceSimulation(TraceHandle trace, AbstractJob* job)
{
    GlobalState* start = newState();
    TraceSimulation* simulation = nullptr;
    try {
        job->initialState(start);
        simulation = createTraceSimulation(std::move(trace), start);
    } catch (...) {
        start->release();
        throw;
    }
    // createTraceSimulation works from a copy of start, so start can be released once the
    // simulation exists.
    start->release();
    return simulation;
}

GlobalState* ModelChecker::getSuccessor(GlobalState* state, TraceHandle trace)
{
    TraceSimulationHandle simulation = createTraceSimulation(std::move(trace), state);
    // The trace is replayed to its end.
    while (!simulation->atEnd())
        simulation->step();
    GlobalState* reached = simulation->getState();
    // A clone is returned because the simulation and its state go with the handle at return.
    return reached ? reached->clone() : nullptr;
}

void ModelChecker::simulate(GlobalState* state, TraceHandle trace, std::list<GlobalState*>& out)
{
    TraceSimulationHandle simulation = createTraceSimulation(std::move(trace), state);
    // The state before any step comes first, then one copy after each step that leaves a state.
    if (GlobalState* current = simulation->getState())
        out.push_back(current->clone());
    while (!simulation->atEnd()) {
        simulation->step();
        if (GlobalState* current = simulation->getState())
            out.push_back(current->clone());
    }
}
