/*
 * Checks how a System lays out, hands out and reuses global states, and how states copy, compare
 * and print. A state is one block: a header, one location id word per process, the integer and
 * meta variable vectors (each a count word followed by values), and finally the zone. Location
 * tables, variable tables, clocks and the cost function are static, so clearTables empties them
 * before and after every test that fills them. The StateTest fixture adds the variables in SetUp.
 * Each test then adds its clocks and builds a two-process system through makeSystem, and fills
 * states with make.
 */
#include "model/tables/ClockInfo.h"
#include "model/system/ControlStateTable.h"
#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "model/tables/VariableInfo.h"
#include "model/state/VariableVector.h"

#include "base/Exceptions.h"
#include "dbm/dbm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// prefix followed by k.
std::string numbered(const char* prefix, int k)
{
    std::string name(prefix);
    name += std::to_string(k);
    return name;
}

// The cost function is reset as well, because it is a static hook that relation and getCost read.
void clearTables()
{
    ClockInfo::clear();
    ClockInfo::setTimeClock(-1);
    VariableInfo::integers().clear();
    VariableInfo::metas().clear();
    GlobalState::setCostFunction(nullptr);
}

// A caller's block for cloneInto and constructState.
struct AlignedBlock {
    // Memory handed to cloneInto and constructState gets the same alignment as pool states, which
    // the layout test checks.
    explicit AlignedBlock(size_t bytes)
        : memory(::operator new(bytes, std::align_val_t(System::stateAlignment)))
    {
    }
    // Memory from aligned operator new must be freed with the aligned operator delete of the same
    // alignment.
    ~AlignedBlock() { ::operator delete(memory, std::align_val_t(System::stateAlignment)); }
    void* memory;
};

// Two processes (P0 at A or B, P1 at C or D), integers a and b, the meta
// variable "#depth", and the clocks given to makeSystem.
class StateTest : public ::testing::Test {
protected:
    // The last argument is the initial value, so a starts at 1; the VariableVector test shows this
    // through setInitialValues. "#depth" is the only meta variable, and make sets it.
    void SetUp() override
    {
        clearTables();
        VariableInfo::integers().addVariable("a", 0, 10, 1);
        VariableInfo::integers().addVariable("b", -5, 5, 0);
        VariableInfo::metas().addVariable("#depth", 0, 2147483647, 0);
    }
    void TearDown() override
    {
        // The system is reset first, while the tables it was built with are still filled.
        system.reset();
        clearTables();
    }

    void makeSystem(std::initializer_list<const char*> clocks)
    {
        for (const char* name : clocks)
            ClockInfo::addClock(name);
        // System(2, 4) means 2 processes and 4 locations. A System asked for 65536 locations
        // throws, just as the location table does.
        system = std::make_unique<System>(2, 4);
        // Locations get ids in add order, so locations[k] is the location with id k: A=0 and B=1
        // for P0, C=2 and D=3 for P1. The second argument is the number, 0 or 1, that the text
        // form prints.
        for (const char* name : {"A", "B"})
            locations.push_back(system->getLocations().add(nullptr, int(locations.size()), name, false, false));
        for (const char* name : {"C", "D"})
            locations.push_back(system->getLocations().add(nullptr, int(locations.size()) - 2, name, false, false));
    }

    // A state at locations (first of P0, second of P1) with a = a, b = b,
    // "#depth" = depth and the unconstrained zone cut by x <= upper (when
    // upper >= 0; strict when asked).
    GlobalState* make(int first, int second, int a, int b, int upper = -1, bool strict = false, int depth = 0)
    {
        // newState can return a released block that still holds its old contents, so make
        // overwrites the locations, both integers, the meta value and the zone.
        GlobalState* s = system->newState();
        s->setLocation(0, locations[size_t(first)]);
        s->setLocation(1, locations[size_t(2 + second)]);
        s->getVariables()[0] = a;
        s->getVariables()[1] = b;
        s->getMetaVariables()[0] = depth;
        Region* zone = s->getZone();
        // dbm_init resets the zone to the unconstrained one before the optional upper bound on x
        // is applied.
        dbm_init(zone->bounds(), zone->dimension());
        if (upper >= 0) {
            EXPECT_TRUE(region::constrain(zone, 1, 0, upper, strict));
        }
        return s;
    }

    static std::string text(const GlobalState* s, bool minimal)
    {
        std::ostringstream out;
        s->write(out, minimal);
        return out.str();
    }

    std::unique_ptr<System> system;
    std::vector<ControlState*> locations;
};

TEST(StateTypeTest, StatesCannotBeDeletedOrCopied)
{
    // States have no public destructor and cannot be copied, so they are handed back with release
    // and duplicated with clone, cloneInto, copy or cloneDiscrete.
    static_assert(!std::is_destructible_v<GlobalState>);
    static_assert(!std::is_destructible_v<PublicState>);
    static_assert(!std::is_copy_constructible_v<GlobalState>);
    static_assert(!std::is_copy_assignable_v<GlobalState>);
    static_assert(!std::is_destructible_v<VariableVector>);
    SUCCEED();
}

TEST(LocationTableTest, IdsArePositionsAndAddressesStay)
{
    // A table of capacity 3 refuses a fourth location by returning null. Each id is the position
    // of its add call, and at returns the very object that add returned.
    ControlStateTable table(3);
    ControlState* a = table.add(nullptr, 0, "A", true, false);
    ControlState* b = table.add(nullptr, 1, "B", false, true);
    ControlState* c = table.add(nullptr, 0, "C", false, false);
    EXPECT_EQ(table.add(nullptr, 1, "D", false, false), nullptr);
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(&table.at(0), a);
    EXPECT_EQ(&table.at(1), b);
    EXPECT_EQ(&table.at(2), c);
    EXPECT_EQ(c->getId(), 2);
    EXPECT_EQ(c->getNumber(), 0);
    EXPECT_EQ(b->getName(), "B");
    EXPECT_TRUE(a->isCommitted());
    EXPECT_TRUE(b->isUrgent());
}

TEST(LocationTableTest, AtMost65535Locations)
{
    // 65535 is the largest capacity accepted. 65536 and -1 both throw a RuntimeError with the same
    // message.
    EXPECT_NO_THROW(ControlStateTable(65535));
    for (int n : {65536, -1}) {
        try {
            ControlStateTable table(n);
            FAIL() << n;
        } catch (const RuntimeError& error) {
            EXPECT_STREQ(error.what(), "Cannot handle systems with more than 65535 locations");
        }
    }
    EXPECT_THROW(System(1, 65536), RuntimeError);
}

TEST(VariableVectorTest, InitialValuesCopiesAndText)
{
    clearTables();
    VariableInfo& table = VariableInfo::integers();
    table.addVariable("a", 0, 3, 1);
    table.addVariable("b", 0, 3, 0);

    // 3 values need one count word plus 3 value words. construct writes the count into the first
    // word, and the values start right after it.
    EXPECT_EQ(VariableVector::words(3), 4u);
    EXPECT_EQ(VariableVector::construct(2, nullptr), nullptr);
    int32_t block[3] = {-1, -1, -1};
    VariableVector* v = VariableVector::construct(2, block);
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(v->size(), 2u);
    EXPECT_EQ(v->values(), block + 1);

    // setInitialValues takes each variable's initial value from the table, so a = 1 and b = 0.
    v->setInitialValues(table);
    std::ostringstream out;
    v->print(table, out);
    EXPECT_EQ(out.str(), "a=1 b=0 ");

    // Comparisons and copies cover this vector's count only.
    VariableVector* longer = VariableVector::allocate(3);
    longer->values()[0] = 1;
    longer->values()[1] = 0;
    longer->values()[2] = 7;
    // equals looks only at v's 2 values, so longer's third value, 7, is ignored, while a change to
    // its first value is noticed.
    EXPECT_TRUE(v->equals(*longer));
    longer->values()[0] = 2;
    EXPECT_FALSE(v->equals(*longer));
    // assign copies only v's 2 values into the caller block, which has room for no more.
    v->assign(*longer);
    EXPECT_EQ(block[1], 2);
    EXPECT_EQ(block[2], 0);
    VariableVector::destroy(longer);
    clearTables();
}

// Every shape lays the parts out in order, without overlap, inside a block
// of getStateBytes() bytes, with the zone bounds 32-byte aligned.
TEST(StateLayoutTest, PartsFollowEachOtherInsideTheBlock)
{
    // The counts of processes, integers, metas and clocks used to build one system.
    struct Shape {
        int processes;
        int integers;
        int metas;
        int clocks;
    };
    // The shapes include an empty system and the 255-clock maximum.
    const Shape shapes[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 3, 1, 2}, {16, 10, 2, 11}, {3, 0, 5, 255}, {5, 7, 0, 16}};
    for (const Shape& shape : shapes) {
        clearTables();
        for (int k = 0; k < shape.integers; ++k)
            VariableInfo::integers().addVariable(numbered("i", k), 0, 1, 0);
        for (int k = 0; k < shape.metas; ++k)
            VariableInfo::metas().addVariable(numbered("m", k), 0, 1, 0);
        for (int k = 0; k < shape.clocks; ++k)
            ClockInfo::addClock(numbered("c", k));
        System system(shape.processes, 1);
        size_t bytes = system.getStateBytes();
        SCOPED_TRACE(testing::Message() << shape.processes << " " << shape.integers << " " << shape.metas << " "
                                        << shape.clocks);
        // getStateSize counts 4-byte words, and the byte total is a whole multiple of the state
        // alignment.
        EXPECT_EQ(bytes, 4 * size_t(system.getStateSize()));
        EXPECT_EQ(bytes % System::stateAlignment, 0u);

        GlobalState* first = system.newState();
        GlobalState* second = system.newState();
        for (GlobalState* s : {first, second}) {
            auto* begin = reinterpret_cast<const char*>(s);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % System::stateAlignment, 0u);
            EXPECT_EQ(s->getOwner(), &system);
            EXPECT_EQ(s->getProcessCount(), shape.processes);
            EXPECT_EQ(s->getTraceId(), -1);
            EXPECT_EQ(s->getStoreFlag(), 0);

            // The parts follow in order: ids right after the header, integers 4 bytes per process
            // later, metas after the integer count word and values, and the zone at or after the
            // metas, leaving room for its bounds to reach 32-byte alignment. The discrete range
            // covers the ids, the integer count and the integer values.
            auto* ids = reinterpret_cast<const char*>(s->discreteWords());
            EXPECT_EQ(ids, begin + sizeof(GlobalState));
            EXPECT_EQ(s->discreteWordCount(), size_t(shape.processes + 1 + shape.integers));
            auto* integers = reinterpret_cast<const char*>(s->getIntegers());
            EXPECT_EQ(integers, ids + 4 * shape.processes);
            EXPECT_EQ(s->getIntegers()->size(), uint32_t(shape.integers));
            auto* metas = reinterpret_cast<const char*>(s->getMetas());
            EXPECT_EQ(metas, integers + 4 * (shape.integers + 1));
            EXPECT_EQ(s->getMetas()->size(), uint32_t(shape.metas));
            auto* zone = reinterpret_cast<const char*>(s->getZone());
            EXPECT_GE(zone, metas + 4 * (shape.metas + 1));
            EXPECT_EQ(s->getZone()->dimension(), uint32_t(shape.clocks));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(s->getZone()->bounds()) % 32, 0u);
            auto* end = reinterpret_cast<const char*>(s->getZone()->bounds() + shape.clocks * shape.clocks);
            EXPECT_LE(end, begin + bytes);
        }
        // Two live states do not overlap: their starts are at least one block apart, whichever
        // comes first.
        auto distance = reinterpret_cast<const char*>(second) - reinterpret_cast<const char*>(first);
        EXPECT_GE(size_t(distance < 0 ? -distance : distance), bytes);

        AlignedBlock block(bytes);
        // constructState formats caller memory as a state with a fresh header (trace id -1) and
        // the zone dimension set. Null memory yields null.
        GlobalState* placed = system.constructState(block.memory);
        EXPECT_EQ(static_cast<void*>(placed), block.memory);
        EXPECT_EQ(placed->getTraceId(), -1);
        EXPECT_EQ(placed->getZone()->dimension(), uint32_t(shape.clocks));
        EXPECT_EQ(system.constructState(nullptr), nullptr);
    }
    clearTables();
}

TEST(StateLayoutTest, DimensionsAbove255AreRefused)
{
    clearTables();
    for (int k = 0; k < 256; ++k)
        ClockInfo::addClock(numbered("c", k));
    System system(1, 1);
    // 256 clocks exceed the 255 zone dimension limit, so sizing a state stops on the debug
    // assertion.
    EXPECT_DEBUG_DEATH(system.getStateSize(), "maxDimension");
    clearTables();
}

TEST_F(StateTest, LocationsAreIdsIntoTheLocationTable)
{
    makeSystem({"t(0)", "x"});
    EXPECT_EQ(system->getProcessCount(), 2);
    GlobalState* s = make(1, 1, 0, 0);
    // make(1, 1, ...) puts P0 at B (id 1) and P1 at D (id 3).
    EXPECT_EQ(s->getLocationId(0), 1u);
    EXPECT_EQ(s->getLocationId(1), 3u);
    EXPECT_EQ(s->getLocation(0), locations[1]);
    // The range that stores hash and compare: ids, integer count, values;
    // no addresses, so its hash is the same in every run.
    s->getVariables()[0] = 7;
    s->getVariables()[1] = -2;
    // For this state the range reads ids 1 and 3, the integer count 2, then the values 7 and -2.
    const std::vector<uint32_t> expected = {1, 3, 2, 7, uint32_t(-2)};
    ASSERT_EQ(s->discreteWordCount(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), s->discreteWords()));
    // Through the PublicState view, the same state gives the same locations and the same variable
    // arrays.
    PublicState* code = s;
    EXPECT_EQ(code->getLocation(1), locations[3]);
    EXPECT_EQ(code->getGlobalState(), s);
    EXPECT_EQ(code->getVariables(), s->getIntegers()->values());
    EXPECT_EQ(code->getMetaVariables(), s->getMetas()->values());
    // release returns the block to the system's pool.
    s->release();
}

TEST_F(StateTest, PoolReusesReleasedBlocksLastInFirstOutWithStaleContents)
{
    makeSystem({"t(0)", "x"});
    GlobalState* s = make(1, 0, 7, -3, 4, false, 9);
    s->setTraceId(5);
    s->setStoreFlag(1);
    GlobalState* t = make(0, 1, 2, 2);
    // s is released before t, so the pool gives back t first and then s.
    s->release();
    t->release();

    EXPECT_EQ(system->newState(), t);
    GlobalState* again = system->newState();
    ASSERT_EQ(again, s);
    // newState leaves every part of the reused block as it was at release, header included: trace
    // id 5, store flag 1, the x <= 4 bound and the meta value 9.
    EXPECT_EQ(again->getLocationId(0), 1u);
    EXPECT_EQ(again->getVariables()[0], 7);
    EXPECT_EQ(again->getVariables()[1], -3);
    EXPECT_EQ(again->getMetaVariables()[0], 9);
    EXPECT_EQ(again->getZone()->bound(1, 0), dbm_bound_weak(4));
    EXPECT_EQ(again->getTraceId(), 5);
    EXPECT_EQ(again->getStoreFlag(), 1);

    // Once the released blocks are used up, the next block comes with a fresh header.
    GlobalState* fresh = system->newState();
    EXPECT_NE(fresh, s);
    EXPECT_NE(fresh, t);
    EXPECT_EQ(fresh->getTraceId(), -1);
    EXPECT_EQ(fresh->getStoreFlag(), 0);
}

TEST_F(StateTest, WarmPoolHandsOutTheSameBlocksAcrossChunks)
{
    makeSystem({"t(0)", "x", "y"});
    std::vector<GlobalState*> states;
    // All 3000 live states are distinct. After all are released, the same number of requests
    // returns exactly that set, so no new block is made while released ones remain.
    for (int k = 0; k < 3000; ++k)
        states.push_back(system->newState());
    std::set<GlobalState*> made(states.begin(), states.end());
    EXPECT_EQ(made.size(), states.size());
    for (GlobalState* s : states)
        s->release();
    std::set<GlobalState*> reused;
    for (size_t k = 0; k < states.size(); ++k)
        reused.insert(system->newState());
    EXPECT_EQ(reused, made);
}

TEST_F(StateTest, CopiesCarryEveryPartAndKeepTheHeader)
{
    makeSystem({"t(0)", "x"});
    GlobalState* s = make(1, 1, 4, -1, 6, true, 3);
    s->setTraceId(5);
    s->setStoreFlag(1);

    // clone copies the header fields, metas and owner as well as the compared parts, and the
    // copy's zone has its own storage.
    GlobalState* c = s->clone();
    EXPECT_NE(c, s);
    EXPECT_TRUE(c->equals(s));
    EXPECT_EQ(c->getMetaVariables()[0], 3);
    EXPECT_EQ(c->getTraceId(), 5);
    EXPECT_EQ(c->getStoreFlag(), 1);
    EXPECT_EQ(c->getOwner(), system.get());
    EXPECT_NE(c->getZone(), s->getZone());

    AlignedBlock block(system->getStateBytes());
    // cloneInto does the same into caller memory of getStateBytes bytes.
    GlobalState* placed = s->cloneInto(block.memory);
    EXPECT_EQ(static_cast<void*>(placed), block.memory);
    EXPECT_TRUE(placed->equals(s));
    EXPECT_EQ(placed->getTraceId(), 5);
    EXPECT_EQ(placed->getMetaVariables()[0], 3);

    GlobalState* target = make(0, 0, 0, 0, 1);
    // copy returns its target and carries the store flag across. Copying a state onto itself
    // changes nothing.
    EXPECT_EQ(target->copy(s), target);
    EXPECT_TRUE(target->equals(s));
    EXPECT_EQ(target->getStoreFlag(), 1);
    EXPECT_EQ(target->copy(target), target);
    EXPECT_TRUE(target->equals(s));

    // cloneDiscrete leaves the zone its block held.
    GlobalState* old = make(0, 0, 0, 0, 2);
    // Since old was released last, it is the block cloneDiscrete receives next. That block keeps
    // old's zone x <= 2, while its locations, integers, metas and trace id come from s, so
    // equalsDiscrete holds and equals fails.
    old->release();
    GlobalState* d = s->cloneDiscrete();
    ASSERT_EQ(d, old);
    EXPECT_TRUE(d->equalsDiscrete(s));
    EXPECT_EQ(d->getMetaVariables()[0], 3);
    EXPECT_EQ(d->getTraceId(), 5);
    EXPECT_EQ(d->getZone()->bound(1, 0), dbm_bound_weak(2));
    EXPECT_FALSE(d->equals(s));
}

TEST_F(StateTest, DiscretePartIsLocationsAndIntegersOnly)
{
    makeSystem({"t(0)", "x"});
    GlobalState* s = make(1, 0, 4, 2, 5, false, 0);
    GlobalState* deeper = make(1, 0, 4, 2, 5, false, 8);
    // Meta variables are outside both comparisons, so depth 0 and depth 8 still compare equal.
    EXPECT_TRUE(s->equalsDiscrete(deeper));
    EXPECT_TRUE(s->equals(deeper));

    GlobalState* otherValue = make(1, 0, 4, 3, 5);
    GlobalState* otherLocation = make(1, 1, 4, 2, 5);
    GlobalState* otherZone = make(1, 0, 4, 2, 3);
    EXPECT_FALSE(s->equalsDiscrete(otherValue));
    EXPECT_FALSE(s->equalsDiscrete(otherLocation));
    // The zone is outside the discrete part, so only equals sees x <= 3 against x <= 5.
    EXPECT_TRUE(s->equalsDiscrete(otherZone));
    EXPECT_FALSE(s->equals(otherZone));

    // 3 means equal states. 1 means the first state's zone contains the other's, as x <= 5
    // contains x <= 3. 2 is the reverse. 0 means the discrete parts differ.
    EXPECT_EQ(s->relation(deeper), 3);
    EXPECT_EQ(s->relation(otherZone), 1);
    EXPECT_EQ(otherZone->relation(s), 2);
    EXPECT_EQ(s->relation(otherValue), 0);
}

// Used as the cost function: the cost of a state is its "#depth" value.
int depthCost(const GlobalState* state) { return state->getMetas()->values()[0]; }

TEST_F(StateTest, CostFunctionRefinesTheRelation)
{
    makeSystem({"t(0)", "x", "y"});
    // Without a cost function every cost is 0.
    EXPECT_EQ(GlobalState::getCost(make(0, 0, 0, 0, -1, false, 4)), 0);
    GlobalState::setCostFunction(depthCost);
    EXPECT_EQ(GlobalState::getCost(make(0, 0, 0, 0, -1, false, 4)), 4);

    struct Case {
        int upperA;  // x <= upperA, -1 for none
        int upperB;
        int costA;
        int costB;
        int expected;
    };
    // With a cost function, containment also requires the containing state to cost no more. Equal
    // zones give 3 only at equal cost, otherwise 1 when the first state is cheaper and 2 when it
    // costs more. A larger first zone gives 1 unless it costs more, so {7, 5, 3, 2} gives 0. A
    // smaller first zone gives 2 unless it costs less.
    const Case cases[] = {
        {5, 5, 2, 2, 3}, {5, 5, 1, 2, 1}, {5, 5, 3, 2, 2},  // equal zones
        {7, 5, 2, 2, 1}, {7, 5, 1, 2, 1}, {7, 5, 3, 2, 0},  // A larger
        {5, 7, 2, 2, 2}, {5, 7, 3, 2, 2}, {5, 7, 1, 2, 0},  // A smaller
    };
    for (const Case& c : cases) {
        GlobalState* a = make(0, 0, 0, 0, c.upperA, false, c.costA);
        GlobalState* b = make(0, 0, 0, 0, c.upperB, false, c.costB);
        EXPECT_EQ(a->relation(b), c.expected) << c.upperA << " " << c.upperB << " " << c.costA << " " << c.costB;
    }
    // Zones that neither contain the other, and other discrete parts.
    GlobalState* onX = make(0, 0, 0, 0, 5, false, 1);
    GlobalState* onY = make(0, 0, 0, 0, -1, false, 1);
    ASSERT_TRUE(region::constrain(onY->getZone(), 2, 0, 5, false));
    // x <= 5 and y <= 5 contain each other in neither direction, and a different location gives 0,
    // whatever the costs.
    EXPECT_EQ(onX->relation(onY), 0);
    EXPECT_EQ(onX->relation(make(1, 0, 0, 0, 5, false, 1)), 0);

    GlobalState::setCostFunction(nullptr);
    EXPECT_EQ(GlobalState::getCost(onX), 0);
    // Once the hook is cleared, equal zones give 3 even with costs 3 and 2.
    EXPECT_EQ(make(0, 0, 0, 0, 5, false, 3)->relation(make(0, 0, 0, 0, 5, false, 2)), 3);
}

TEST_F(StateTest, ZoneOperations)
{
    makeSystem({"t(0)", "x", "y"});
    GlobalState* s = make(0, 0, 0, 0);
    // Each constraint is clock i, clock j and the raw bound on x_i - x_j; here it is x <= 5.
    const dbm_constraint_t atMost5[] = {{1, 0, dbm_bound_weak(5)}};
    EXPECT_TRUE(s->constrain(atMost5, 1));
    EXPECT_FALSE(s->isUnbounded());
    // delay lifts the upper bound on x, and isUnbounded then reports true.
    s->delay();
    EXPECT_TRUE(s->isUnbounded());
    // An empty constraint list leaves the zone non-empty, and constrain returns true.
    EXPECT_TRUE(s->constrain(nullptr, 0));

    // These are y <= 9 and y >= 3, the second stored as t(0) - y <= -3.
    const dbm_constraint_t window[] = {{2, 0, dbm_bound_weak(9)}, {0, 2, dbm_bound_weak(-3)}};
    EXPECT_TRUE(s->constrain(window, 2));
    EXPECT_EQ(s->getZone()->bound(0, 2), dbm_bound_weak(-3));

    // resetClockPair(1, 2) works in place on s and leaves x equal to 2, as the two bounds checked
    // show. Its second result is 0 here.
    std::pair<GlobalState*, int> reset = s->resetClockPair(1, 2);
    EXPECT_EQ(reset.first, s);
    EXPECT_EQ(reset.second, 0);
    EXPECT_EQ(s->getZone()->bound(1, 0), dbm_bound_weak(2));
    EXPECT_EQ(s->getZone()->bound(0, 1), dbm_bound_weak(-2));

    // y >= 10 against y <= 9 empties the zone, and constrain returns false.
    const dbm_constraint_t contradiction[] = {{0, 2, dbm_bound_weak(-10)}};
    EXPECT_FALSE(s->constrain(contradiction, 1));
    EXPECT_TRUE(dbm_is_empty(s->getZone()->bounds(), 3));

    try {
        // The priced delay throws Bug with the message "Not implemented".
        s->delayPriced();
        FAIL();
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "Not implemented");
    }
}

TEST_F(StateTest, TextFormsOfOneClock)
{
    makeSystem({"t(0)", "x"});
    GlobalState* s = make(1, 0, 3, -2, 5);
    // The text form lists each process's location number, then ".", then the zone as groups of
    // clock i, clock j, bound and ".", then ".", then each integer value, then a final ".". Meta
    // variables are not written. Here P0 is at B (number 1) and P1 at C (number 0).
    const std::string head = "1\n0\n.\n";
    const std::string tail = ".\n3\n-2\n.\n";
    // In the text form a bound c is written as 2c when weak and 2c+1 when strict, so x <= 5
    // appears as 10. The full form lists all four entries; the minimal form lists only x >= 0 and
    // x <= 5.
    EXPECT_EQ(text(s, false), head + "0\n0\n0\n.\n0\n1\n0\n.\n1\n0\n10\n.\n1\n1\n0\n.\n" + tail);
    EXPECT_EQ(text(s, true), head + "0\n1\n0\n.\n1\n0\n10\n.\n" + tail);

    GlobalState* strict = make(1, 0, 3, -2, 5, true);
    // Strict x < 5 is written as 2*5+1 = 11.
    EXPECT_EQ(text(strict, true), head + "0\n1\n0\n.\n1\n0\n11\n.\n" + tail);

    // Unbounded clocks keep only their lower bound in the full form.
    GlobalState* free = make(0, 1, 0, 0);
    EXPECT_EQ(text(free, false), "0\n1\n.\n0\n0\n0\n.\n0\n1\n0\n.\n1\n1\n0\n.\n.\n0\n0\n.\n");
}

TEST_F(StateTest, TextFormsWithoutClocks)
{
    makeSystem({"t(0)"});
    GlobalState* s = make(0, 1, 1, 0);
    // With only t(0), the full form holds just the (0,0) entry and the minimal form holds none.
    EXPECT_EQ(text(s, false), "0\n1\n.\n0\n0\n0\n.\n.\n1\n0\n.\n");
    EXPECT_EQ(text(s, true), "0\n1\n.\n.\n1\n0\n.\n");
}

TEST_F(StateTest, TextFormsLeaveTheTimeClockOutOfTheFullForm)
{
    makeSystem({"t(0)", "x", "#tau"});
    // Clock 2, "#tau", becomes the time clock after the system is built.
    ClockInfo::setTimeClock(2);
    GlobalState* s = system->newState();
    s->setLocation(0, locations[0]);
    s->setLocation(1, locations[2]);
    s->getVariables()[0] = 0;
    s->getVariables()[1] = 0;
    // The zone starts with every clock at zero and is delayed, and only then cut by x <= 5 and
    // #tau > 1.
    region::initZero(s->getZone());
    s->delay();
    ASSERT_TRUE(region::constrain(s->getZone(), 1, 0, 5, false));
    ASSERT_TRUE(region::constrain(s->getZone(), 0, 2, -1, true));  // #tau > 1

    const std::string head = "0\n0\n.\n";
    const std::string tail = ".\n0\n0\n.\n";
    // The full form lists only entries between t(0) and x; none of them involve #tau.
    EXPECT_EQ(text(s, false), head + "0\n0\n0\n.\n0\n1\n0\n.\n1\n0\n10\n.\n1\n1\n0\n.\n" + tail);
    // The freed time clock keeps its lower bound in the copy; the group
    // shows the state's own bound of it.
    EXPECT_EQ(text(s, true), head + "0\n1\n0\n.\n0\n2\n-1\n.\n1\n0\n10\n.\n" + tail);
}

} // namespace
