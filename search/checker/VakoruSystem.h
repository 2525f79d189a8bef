#ifndef SEARCH_CHECKER_VAKORU_SYSTEM_H
#define SEARCH_CHECKER_VAKORU_SYSTEM_H

#include "base/Handle.h"
#include "base/Object.h"
#include "model/compile/CommonBuilder.h"
#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "search/checker/PropertyBuilder.h"
#include "search/reachability/CollectSuccessorSink.h"

#include <list>

// A loaded model, compiled into the engine's System on first use. One
// model at a time is active: it owns the process-wide clock, variable and
// channel tables and the diagram library. Compiling a model deactivates
// the active one, whose next operation compiles it again (a new System:
// states of the old one must have gone back to their pool by then).
class VakoruSystem : public base::Object {
public:
    // The parsed model is borrowed and must outlive this object. Compiles
    // it; compilation failures pass (nothing stays active then).
    VakoruSystem(VEKT::TimedAutomataSystem* model, bool timeClock, bool depth, bool passedMode);
    // Deactivates the model when it is the active one.
    ~VakoruSystem() override;

    VakoruSystem(const VakoruSystem&) = delete;
    VakoruSystem& operator=(const VakoruSystem&) = delete;

    // Makes this the active model, compiling it when it is not: empties
    // the tables (and whatever another model left there), builds the
    // System, adds "#tau", "#depth" and "#passed mode" as asked, analyses
    // the processes and starts the diagram library for its clocks. A model
    // whose clocks with the time clock would not fit a zone throws
    // SystemException; compilation failures (Bug, RuntimeError) pass. In
    // both cases no model is active afterwards.
    void compile();

    // The compiled System (compiles first).
    base::Handle<System> getSystem();
    // The System if compiled, else null; compiles nothing.
    System* getCompiledSystem() const { return system_.get(); }
    // The builder the System came from (compiles first).
    base::Handle<CommonBuilder> getBuilder();
    // Whether some edge may assign a clock a value other than 0 (compiles
    // first).
    bool hasClockAssignments();

    // A new property parser over the builder (compiles first). It must be
    // dropped before the model is deactivated (its records may hold
    // diagram users).
    base::Handle<PropertyBuilder> createPropertyBuilder();

    // A copy of the model's initial state, owned by the caller: no time has
    // passed in it and no invariant has been applied.
    GlobalState* getInitialState();
    // A state of the pool; its contents are not defined.
    GlobalState* newState();
    // Returns a state of this model's System to its pool.
    void releaseState(GlobalState* state);

    // Appends, per enabled combination of edges of the state in the order
    // the transition stage yields them, a copy of the state cut by the
    // edges' clock guards together with the edges; combinations whose
    // guards leave nothing, or whose updates fail to evaluate, are left
    // out (a target invariant that cannot hold leaves a combination in).
    // The state stays the caller's (a state of this model's System); the
    // appended states are the caller's.
    void getTransitions(GlobalState* state, std::list<CollectedSuccessor>& out);

    // The active model, null when none.
    static VakoruSystem* getActive();

protected:
    // Called when this model has just been compiled again after another
    // one was active, so that a subclass restores its process-wide
    // settings. Not called by the first compile (the constructor's).
    virtual void reactivated() {}
    // Called before this model's System, builder, diagram library and
    // tables are torn down, so that a subclass drops everything that holds
    // diagrams, states or the System.
    virtual void release() {}

private:
    // Tears the active model down when it is this one.
    void deactivate();

    VEKT::TimedAutomataSystem* model_;
    bool timeClock_;
    bool depth_;
    bool passedMode_;
    bool clockAssignments_ = false;
    // Whether compile has succeeded once.
    bool compiledBefore_ = false;
    base::Handle<CommonBuilder> builder_;
    base::Handle<System> system_;
};

#endif
