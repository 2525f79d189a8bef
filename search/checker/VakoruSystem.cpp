/*
 * Implements the single-active-model scheme. A process-wide pointer records which model currently
 * owns the clock, channel and variable tables and the diagram library. Every public accessor calls
 * compile first: that does nothing for the active model, and for any other it tears the previous
 * model down and rebuilds this one. getTransitions builds a throwaway pipeline of transition,
 * clock-guard, update-probe and collecting stages on each call and feeds it one clone of the given
 * state.
 */
#include "search/checker/VakoruSystem.h"

#include "cdd/levels.h"
#include "cdd/library.h"
#include "model/state/Region.h"
#include "model/tables/ChannelInfo.h"
#include "model/tables/ClockInfo.h"
#include "model/tables/VariableInfo.h"
#include "search/OptionKeys.h"
#include "search/checker/CheckerExceptions.h"
#include "search/checker/DeadlockExpr.h"
#include "search/pipeline/AbstractFilter.h"
#include "search/pipeline/ConnectableCollection.h"
#include "search/pipeline/Generator.h"
#include "search/reachability/EvaluateClockGuardFilter.h"
#include "search/successor/NewSuccessorFilter.h"
#include "search/successor/TransitionFilter.h"

namespace {

// Set only by a compile that succeeds and cleared by deactivate; compile compares against it to
// decide whether anything must be rebuilt.
VakoruSystem* active = nullptr;

// Empties every process-wide table that compile fills, including the time clock index (-1, which
// the extrapolation code treats as none) and the cost function, so the next build starts from
// nothing.
void clearTables()
{
    ClockInfo::setTimeClock(-1);
    ChannelInfo::clear();
    ClockInfo::clear();
    VariableInfo::integers().clear();
    VariableInfo::metas().clear();
    GlobalState::setCostFunction(nullptr);
}

// Passes on the pairs whose updates evaluate: the successor stage runs on
// a copy of the pair's state, and a pair whose copy it drops is dropped
// too, as the search drops that successor. Target invariants play no part.
// The updates read no clock, so a fault does not depend on the zone.
class UpdateProbeFilter : public pipeline::AbstractFilter<Succ, Succ> {
public:
    // `successors` (the successor stage, set up by the caller) must
    // outlive the probe; it is connected to the probe's own sink.
    explicit UpdateProbeFilter(pipeline::Filter<Succ, Succ>& successors) : successors_(successors)
    {
        // Because the successor stage feeds this private sink, its output never reaches the rest
        // of the pipeline; only the probe decides what goes on downstream.
        successors_.connect(&arrival_);
    }

    // Runs a clone of the pair's state through the successor stage and forwards the original pair
    // only if the clone came out the other end. The pair's state is released whenever it is not
    // forwarded, including when the successor stage throws, so the caller never gets it back.
    bool put(Succ* pair) override
    {
        GlobalState* state = pair->first;
        try {
            Succ probe{state->clone(), pair->second};
            // Reset before each probe so that an arrival recorded for an earlier pair cannot count
            // for this one.
            arrival_.reached = false;
            successors_.put(&probe);
        } catch (...) {
            state->release();
            throw;
        }
        if (!arrival_.reached) {
            state->release();
            return false;
        }
        // The original state goes downstream, so the collector receives the guard-cut state, not
        // one with the updates applied.
        return next->put(pair);
    }

private:
    // The successor stage's terminal sink: it releases the clone it receives, which the probe no
    // longer needs, and records that one arrived.
    struct Arrival : pipeline::Sink<Succ> {
        bool put(Succ* pair) override
        {
            pair->first->release();
            reached = true;
            return true;
        }
        bool reached = false;
    };

    pipeline::Filter<Succ, Succ>& successors_;
    Arrival arrival_;
};

} // namespace

// Compiles at once, so a model that fails to compile makes the constructor throw.
VakoruSystem::VakoruSystem(VEKT::TimedAutomataSystem* model, bool timeClock, bool depth, bool passedMode)
    : model_(model), timeClock_(timeClock), depth_(depth), passedMode_(passedMode)
{
    compile();
}

VakoruSystem::~VakoruSystem()
{
    // A model that is not active leaves the shared tables alone, since they belong to whichever
    // model is active.
    if (active == this)
        deactivate();
    system_ = nullptr;
    builder_ = nullptr;
}

VakoruSystem* VakoruSystem::getActive() { return active; }

void VakoruSystem::deactivate()
{
    // Order matters: the subclass hook runs while the System, builder and diagram library still
    // exist; only then are the handles dropped and the library and tables shut down.
    release();
    system_ = nullptr;
    builder_ = nullptr;
    cdd_done();
    clearTables();
    active = nullptr;
}

void VakoruSystem::compile()
{
    if (active == this)
        return;
    // Tearing the old model down first is what lets the tables be refilled for this one.
    if (active)
        active->deactivate();
    // Whatever filled the tables without being active must not leak in.
    cdd_done();
    clearTables();
    registerDeadlockProperty();
    try {
        builder_ = new CommonBuilder(model_);
        system_ = builder_->build();
        // One slot must stay free when "#tau" is added below. For example, with a maximal
        // dimension of 32 and the time clock on, a size of 31 passes and 32 throws.
        if (ClockInfo::size() + (timeClock_ ? 1 : 0) > int(region::maxDimension))
            throw SystemException("Cannot handle systems with more than %d clocks%s",
                                  int(region::maxDimension) - (timeClock_ ? 2 : 1),
                                  timeClock_ ? " when the time clock is added" : "");
        if (timeClock_)
            ClockInfo::setTimeClock(ClockInfo::addClock("#tau"));
        if (depth_)
            system_->addDepthCounter();
        if (passedMode_)
            VariableInfo::metas().addVariable("#passed mode", 0, 1, 0);
        clockAssignments_ = builder_->hasNonZeroClockReset();
        system_->analyseProcesses();
        // An init failure is reported as an allocation failure, and the catch below then undoes
        // the partial build.
        if (cdd_init(64, 10000, 10000) != 0)
            throw std::bad_alloc();
        cdd_set_collect_handler(nullptr);
        cdd_set_rehash_handler(nullptr);
        // Runs after "#tau" has been added, so the diagram library also gets a level for the time
        // clock.
        cdd_add_clock_levels(uint32_t(ClockInfo::size()));
    } catch (...) {
        // Leaves no model active: any previous one was already deactivated above, and active is
        // still null here.
        system_ = nullptr;
        builder_ = nullptr;
        cdd_done();
        clearTables();
        throw;
    }
    // The hook runs only after active points here, so a subclass restoring its settings sees this
    // model as the active one.
    active = this;
    if (compiledBefore_)
        reactivated();
    compiledBefore_ = true;
}

base::Handle<System> VakoruSystem::getSystem()
{
    // Like every accessor below, this may rebuild the System when another model was active in
    // between.
    compile();
    return system_;
}

base::Handle<CommonBuilder> VakoruSystem::getBuilder()
{
    compile();
    return builder_;
}

bool VakoruSystem::hasClockAssignments()
{
    compile();
    return clockAssignments_;
}

base::Handle<PropertyBuilder> VakoruSystem::createPropertyBuilder()
{
    compile();
    return new PropertyBuilder(builder_);
}

GlobalState* VakoruSystem::getInitialState()
{
    compile();
    GlobalState* initial = system_->getInitialState();
    GlobalState* copy = nullptr;
    try {
        // The System's initial state is released on both paths, so only the clone survives, and it
        // belongs to the caller.
        copy = initial->clone();
    } catch (...) {
        initial->release();
        throw;
    }
    initial->release();
    return copy;
}

GlobalState* VakoruSystem::newState()
{
    compile();
    return system_->newState();
}

void VakoruSystem::releaseState(GlobalState* state) { state->release(); }

void VakoruSystem::getTransitions(GlobalState* state, std::list<CollectedSuccessor>& out)
{
    compile();
    // The chain is transitions, then guards, then the update probe, then the collector. The
    // successor stage is not in the chain; only the probe feeds it.
    pipeline::ConnectableCollection stages;
    pipeline::Connectable* transitions = createNewTransitionFilter();
    stages.add(transitions);
    auto* guards = new EvaluateClockGuardFilter;
    stages.add(guards);
    pipeline::Connectable* successors = createNewSuccessorFilter();
    stages.add(successors);
    // A dynamic_cast to a reference throws std::bad_cast if the created stage is not a Succ
    // filter.
    auto* updates = new UpdateProbeFilter(dynamic_cast<pipeline::Filter<Succ, Succ>&>(*successors));
    stages.add(updates);
    CollectSuccessorSink collector(out);
    dynamic_cast<pipeline::Generator<Succ>&>(*transitions).connect(guards);
    guards->connect(updates);
    updates->connect(&collector);

    // Every stage gets the System before start, since stages such as the extrapolations refuse to
    // start without one.
    stages.setProperty(option::SYSTEM, system_.get());
    stages.start();
    // The caller keeps its state; only a clone enters the pipeline.
    dynamic_cast<pipeline::Sink<GlobalState>&>(*transitions).put(state->clone());
    stages.finish();
}
