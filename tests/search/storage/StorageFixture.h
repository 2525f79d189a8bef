#ifndef TESTS_SEARCH_STORAGE_STORAGE_FIXTURE_H
#define TESTS_SEARCH_STORAGE_STORAGE_FIXTURE_H

#include "dbm/dbm.h"
#include "model/tables/ClockInfo.h"
#include "model/system/ControlStateTable.h"
#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "model/tables/VariableInfo.h"
#include "search/OptionKeys.h"
#include "search/pipeline/Connectable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A hand-built model: integers a and b, the meta variable "#depth", the
// clocks x and y, and a System of a few processes with a few locations
// each. States die with the System.
class StorageFixture : public ::testing::Test {
protected:
    void SetUp() override { setUpModel({"x", "y"}); }

    // The tables of a and b, "#depth", the reference clock and `clocks`,
    // and a System of two processes.
    void setUpModel(const std::vector<std::string>& clocks)
    {
        clearTables();
        VariableInfo::integers().addVariable("a", -100000, 100000, 0);
        VariableInfo::integers().addVariable("b", -100000, 100000, 0);
        VariableInfo::metas().addVariable("#depth", 0, 1000, 0);
        ClockInfo::addClock("t(0)");
        for (const std::string& name : clocks)
            ClockInfo::addClock(name);
        makeSystem(2);
    }
    void TearDown() override
    {
        system.reset();
        clearTables();
    }

    static void clearTables()
    {
        ClockInfo::clear();
        ClockInfo::setTimeClock(-1);
        VariableInfo::integers().clear();
        VariableInfo::metas().clear();
        GlobalState::setCostFunction(nullptr);
    }

    // processes processes with locations L<p>_0 .. L<p>_<n-1> each.
    void makeSystem(int processes, int locationsPerProcess = 3)
    {
        system.reset();
        locations.assign(size_t(processes), {});
        system = std::make_unique<System>(processes, processes * locationsPerProcess);
        for (int p = 0; p < processes; ++p)
            for (int n = 0; n < locationsPerProcess; ++n) {
                std::string name = "L";
                name += std::to_string(p);
                name += '_';
                name += std::to_string(n);
                locations[size_t(p)].push_back(system->getLocations().add(nullptr, n, name, false, false));
            }
    }

    // Every process p at its location where[p] (0 when where is shorter),
    // a and b, "#depth" = depth, and the zone x <= xUpper, y <= yUpper
    // (no bound for a negative one), store flag 1.
    GlobalState* state(std::vector<int> where, int a, int b = 0, int xUpper = -1, int yUpper = -1, int depth = 0)
    {
        GlobalState* s = system->newState();
        for (int p = 0; p < system->getProcessCount(); ++p)
            s->setLocation(p, locations[size_t(p)][size_t(size_t(p) < where.size() ? where[size_t(p)] : 0)]);
        s->getVariables()[0] = a;
        s->getVariables()[1] = b;
        s->getMetaVariables()[0] = depth;
        Region* zone = s->getZone();
        dbm_init(zone->bounds(), zone->dimension());
        if (xUpper >= 0) {
            EXPECT_TRUE(region::constrain(zone, 1, 0, xUpper, false));
        }
        if (yUpper >= 0) {
            EXPECT_TRUE(region::constrain(zone, 2, 0, yUpper, false));
        }
        s->setStoreFlag(1);
        s->setTraceId(-1);
        return s;
    }

    // A state with a = a and the zone x <= xUpper, y <= yUpper.
    GlobalState* zoned(int a, int xUpper, int yUpper) { return state({}, a, 0, xUpper, yUpper); }

    // A fresh state to retrieve into.
    GlobalState* blank()
    {
        GlobalState* s = state({1, 1, 1, 1}, 77, 77, 0, 0, 9);
        s->setTraceId(1234);
        s->setStoreFlag(0);
        return s;
    }

    void configure(pipeline::Connectable& stage) { stage.setProperty(option::SYSTEM, system.get()); }

    std::unique_ptr<System> system;
    std::vector<std::vector<ControlState*>> locations;
};

#endif
