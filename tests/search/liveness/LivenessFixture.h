#ifndef TESTS_SEARCH_LIVENESS_LIVENESS_FIXTURE_H
#define TESTS_SEARCH_LIVENESS_LIVENESS_FIXTURE_H

// A compiled model with the diagram library started and a liveness checker
// wired as a property check wires it: a DBM passed list, a memory trace
// store holding the initial state, a record of the property's failed
// evaluations, and a sink that records every witness and stops the search.

#include "tests/model/CompiledModel.h"

#include "cdd/levels.h"
#include "cdd/library.h"
#include "model/system/System.h"
#include "search/FilterConfiguration.h"
#include "search/OptionKeys.h"
#include "search/PropertyFaults.h"
#include "search/liveness/LivenessChecker.h"
#include "search/pipeline/PureSink.h"
#include "search/storage/PassedListFactories.h"
#include "search/trace/MemoryTraceStore.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using Witness = std::pair<int, int>;

class WitnessSink : public pipeline::PureSink<Witness> {
public:
    bool put(Witness* witness) override
    {
        witnesses.push_back(*witness);
        bool stop = true;
        stopped->setProperty(option::STOP, &stop);
        return true;
    }

    pipeline::Connectable* stopped = nullptr;
    std::vector<Witness> witnesses;
};

class LivenessSearch {
public:
    explicit LivenessSearch(const std::string& text) : model(text)
    {
        cdd_init(64, 1024, 1024);
        cdd_set_collect_handler(nullptr);
        if (!model.system)
            return;
        model.system->analyseProcesses();
        cdd_add_clock_levels(model.initial().getZone()->dimension());
    }
    ~LivenessSearch()
    {
        checker.reset();
        cdd_done();
    }

    // A new checker for the property, configured and started.
    void configure(const std::string& property)
    {
        checker.reset(createLivenessChecker(configuration));
        sink.stopped = checker.get();
        sink.witnesses.clear();
        checker->connect(&sink);
        traces = new MemoryTraceStore;
        expression = model.builder->compileProperty(model.parse(property));
        int passedSize = 1024;
        checker->setProperty(option::PASSEDLISTFACTORY, reinterpret_cast<void*>(&createDBMPassedList));
        checker->setProperty(option::SYSTEM, model.system.get());
        checker->setProperty(option::TRACESTORE, traces.get());
        checker->setProperty(option::EXPRESSION, expression.get());
        checker->setProperty(option::PASSEDSIZE, &passedSize);
        faults.clear();
        checker->setProperty(option::PROPERTY_FAULTS, &faults);
        checker->start();
    }

    // Searches from the initial state (trace id 0) and finishes.
    std::vector<Witness> check(const std::string& property)
    {
        configure(property);
        GlobalState* initial = model.system->getInitialState();
        initial->setTraceId(traces->store(nullptr, -1));
        checker->put(initial);
        initial->release();
        checker->finish();
        return sink.witnesses;
    }

    // Takes `count` states from the pool and gives them back; their
    // addresses. While nothing holds states, repeated calls answer the same
    // set; states kept out of the pool make later calls carve new ones.
    std::set<GlobalState*> drainPool(int count = 500)
    {
        std::vector<GlobalState*> taken;
        for (int i = 0; i < count; ++i)
            taken.push_back(model.system->newState());
        for (GlobalState* state : taken)
            state->release();
        return {taken.begin(), taken.end()};
    }

    CompiledModel model;
    FilterConfiguration configuration;
    base::Handle<TraceStore> traces;
    TCTLExpressionHandle expression;
    // Of the last check.
    PropertyFaults faults;
    WitnessSink sink;
    std::unique_ptr<LivenessChecker> checker;
};

#endif
