#ifndef TESTS_SEARCH_CHECKER_CHECKER_MODEL_H
#define TESTS_SEARCH_CHECKER_CHECKER_MODEL_H

// A compiled model from text with the deadlock predicate registered and the
// diagram library started for its clocks, and states with chosen zones.

#include "tests/model/CompiledModel.h"

#include "cdd/apply.h"
#include "cdd/library.h"
#include "cdd/levels.h"
#include "cdd/reduce.h"
#include "dbm/dbm.h"
#include "model/state/Region.h"
#include "search/checker/DeadlockExpr.h"
#include "search/checker/PropertyBuilder.h"

#include <string>
#include <vector>

// x_i - x_j < c (strict) or <= c.
struct Constraint {
    uint32_t i;
    uint32_t j;
    int32_t c;
    bool strict;
};
using Zone = std::vector<Constraint>;

class CheckerModel {
public:
    explicit CheckerModel(const std::string& text) : model(text)
    {
        registerDeadlockProperty();
        if (!model.system)
            return;
        model.system->analyseProcesses();
        EXPECT_EQ(cdd_init(64, 10000, 10000), 0);
        cdd_set_collect_handler(nullptr);
        cdd_set_rehash_handler(nullptr);
        cdd_add_clock_levels(uint32_t(model.builder->getClockCount()));
    }
    ~CheckerModel()
    {
        for (GlobalState* state : states)
            state->release();
        cdd_done();
    }

    // A pool state at the initial locations (or at the given ones) whose
    // zone is the non-negative clocks cut by the constraints; released with
    // the model. Null when the constraints leave nothing.
    GlobalState* stateOrNull(const Zone& zone, const std::vector<int>& locations = {})
    {
        GlobalState* state = model.system->getInitialState();
        for (size_t p = 0; p < locations.size(); ++p)
            state->setLocation(int(p), model.process(int(p)).getLocation(locations[p]));
        Region* region = state->getZone();
        dbm_init(region->bounds(), region->dimension());
        for (const Constraint& c : zone) {
            if (!region::constrain(region, c.i, c.j, c.c, c.strict)) {
                state->release();
                return nullptr;
            }
        }
        states.push_back(state);
        return state;
    }
    GlobalState* state(const Zone& zone, const std::vector<int>& locations = {})
    {
        GlobalState* state = stateOrNull(zone, locations);
        EXPECT_TRUE(state) << "empty zone";
        return state;
    }

    // The compiled form of "E<> " + property.
    TCTLExpressionHandle compile(const std::string& property)
    {
        base::Handle<PropertyBuilder> builder = new PropertyBuilder(model.builder);
        builder->parse(("E<> " + property).c_str());
        for (const VEKT::error_t& error : builder->getErrorCollector().getErrors())
            ADD_FAILURE() << property << ": " << error.toString();
        return builder->getProperties().empty() ? nullptr : builder->getProperties().front().compiled;
    }

    // The union of the zones of a list of states.
    static CDD unionOf(const StateList& list)
    {
        CDD all(cdd_false);
        for (const GlobalState* s : list) {
            CDD zone = region::toCDD(s->getZone());
            all = cdd_apply(all.ref() ^ 1, zone.ref() ^ 1, CDD_AND) ^ 1;
        }
        return all;
    }
    // Whether two diagrams hold the same valuations.
    static bool same(const CDD& a, const CDD& b)
    {
        CDD difference(cdd_apply(a.ref(), b.ref(), CDD_XOR));
        return cdd_reduce(difference.ref()) == cdd_false;
    }
    // The diagram of a zone over the model's clocks.
    CDD diagram(const Zone& zone) { return region::toCDD(this->state(zone)->getZone()); }

    static void releaseAll(StateList& list)
    {
        for (GlobalState* s : list)
            s->release();
        list.clear();
    }

    CompiledModel model;
    std::vector<GlobalState*> states;
};

#endif
