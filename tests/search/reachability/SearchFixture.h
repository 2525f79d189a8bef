#ifndef TESTS_SEARCH_REACHABILITY_SEARCH_FIXTURE_H
#define TESTS_SEARCH_REACHABILITY_SEARCH_FIXTURE_H

// A compiled model with a reachability search wired as a checker wires it:
// the stages from the standard configuration, a passed-waiting list from
// the factory key, the property's clock bounds for the extrapolation.

#include "tests/model/CompiledModel.h"

#include "model/system/ControlState.h"
#include "model/system/Process.h"
#include "search/FilterConfiguration.h"
#include "search/OptionKeys.h"
#include "search/extrapolation/NormalisationInfo.h"
#include "search/pipeline/PureSink.h"
#include "search/reachability/ReachabilityFilter.h"
#include "search/storage/PassedWaitingListFactories.h"
#include "search/successor/ReductionMode.h"
#include "search/trace/MemoryTraceStore.h"

#include <memory>
#include <string>
#include <vector>

namespace fixture {

// The order and count of the lists the factory below makes.
inline int listOrder = 0;
inline int listsMade = 0;

inline PassedWaitingList* makeList()
{
    ++listsMade;
    return createSimplePassedWaitingList(listOrder, 0);
}

// "<location names>|<integer values>" of a state, e.g. "A B|1 0".
inline std::string describe(const GlobalState* state)
{
    std::string text;
    for (int p = 0; p < state->getProcessCount(); ++p) {
        if (p)
            text += ' ';
        text += state->getLocation(p)->getName();
    }
    text += '|';
    const VariableVector* integers = state->getIntegers();
    for (uint32_t i = 0; i < integers->size(); ++i) {
        if (i)
            text += ' ';
        text += std::to_string(integers->values()[i]);
    }
    return text;
}

// Records every state it is given (borrowed); optionally stops the owner.
class RecordingSink : public pipeline::PureSink<GlobalState> {
public:
    explicit RecordingSink(pipeline::Connectable* owner = nullptr) : owner_(owner) {}
    bool put(GlobalState* state) override
    {
        seen.push_back(describe(state));
        static bool yes = true;
        if (owner_)
            owner_->setProperty(option::STOP, &yes);
        return true;
    }
    std::vector<std::string> seen;

private:
    pipeline::Connectable* owner_;
};

class Search {
public:
    // order: 0 breadth first, 1 depth first; reduction: the reduction mode.
    // Without traced, no trace store is set.
    Search(const std::string& text, int order, int reduction, bool reuse = false, bool traced = true) : model(text)
    {
        setReductionMode(reduction);
        listOrder = order;
        if (!model.system)
            return;
        model.system->analyseProcesses();
        filter.reset(createReachabilityFilter(configuration));
        filter->setProperty(option::REUSE, &reuse);
        filter->setProperty(option::PWLISTFACTORY, reinterpret_cast<void*>(&makeList));
        filter->setProperty(option::SYSTEM, model.system.get());
        if (traced) {
            filter->setProperty(option::TRACESTORE, traces.get());
            root = traces->store(nullptr, -1);
        }
    }
    ~Search()
    {
        filter.reset();
        setReductionMode(1);
    }

    // Runs one check of `property` into `out`: from the initial state, or
    // continuing the previous search when fromInitial is false.
    // With negate, the search looks for the negation, as for A[].
    void run(const std::string& property, pipeline::Sink<GlobalState>* out, bool fromInitial = true,
             bool negate = false, bool silent = true)
    {
        TCTLExpressionHandle compiled = model.builder->compileProperty(model.parse(property));
        if (negate)
            compiled = compiled->negate();
        NormalisationInfo bounds;
        compiled->accept(bounds);
        filter->setProperty(option::EXPRESSION_INFO, &bounds);
        filter->setProperty(option::SILENT, &silent);
        filter->connect(out);
        filter->setProperty(option::EXPRESSION, compiled.get());
        filter->start();
        GlobalState* initial = nullptr;
        if (fromInitial) {
            initial = &model.initial();
            initial->setTraceId(root);
        }
        filter->put(initial);
        filter->finish();
    }

    // Whether a state satisfying the state formula is reachable (E<>), or
    // whether every reachable state satisfies it (A[]).
    bool reachable(const std::string& property, bool negate = false)
    {
        RecordingSink sink(filter.get());
        run(property, &sink, true, negate);
        return !sink.seen.empty();
    }
    bool invariant(const std::string& property) { return !reachable(property, true); }

    CompiledModel model;
    FilterConfiguration configuration;
    base::Handle<TraceStore> traces = new MemoryTraceStore();
    std::unique_ptr<ReachabilityFilter> filter;
    int root = -1;
};

} // namespace fixture

#endif
