/*
 * Tests the sweep-line passed/waiting list, which sorts stored states into layers by a progress
 * measure computed from integer expressions, hands out waiting states from the lowest layer first
 * and forgets a layer once it is exhausted. The fixture's list() builds a started list over a DBM
 * state set and a queue order, and next() takes one waiting state, copies it into a blank state
 * and releases its reference. Stderr is captured because the list prints "inserting" and
 * "removing" as layers come and go, and the expected text fixes that order. Further tests cover
 * the error for a measure below the layer being explored, componentwise comparison of measures and
 * the factory's accepted arguments.
 */
#include "StorageFixture.h"

#include "base/Exceptions.h"
#include "search/storage/DBMStateSet.h"
#include "search/storage/ProgressMeasure.h"
#include "search/storage/QueueOrder.h"
#include "search/storage/StateOrderFactories.h"
#include "search/storage/SweepLinePassedWaitingList.h"
#include "search/storage/SweepLinePassedWaitingListFactories.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The integer at an index of the state.
class Integer : public Expression {
public:
    explicit Integer(int index) : index_(index) {}
    void accept(ExpressionVisitor&) override {}
    // Reads the variable by position, so with the fixture's tables index 0 is a and index 1 is b;
    // accept does nothing.
    int evaluate(PublicState& state) override { return state.getVariables()[index_]; }

private:
    int index_;
};

using Sweep = SweepLinePassedWaitingList<const void*>;

// Concatenates each measure's printed form, so layers measured 3, 4 and 5 give "(3)(4)(5)".
std::string text(const std::vector<ProgressMeasure>& measures)
{
    std::ostringstream out;
    for (const ProgressMeasure& measure : measures)
        measure.print(out);
    return out.str();
}

class SweepLineTest : public StorageFixture {
protected:
    // A started list over a DBMStateSet and a queue, measuring a then b
    // (only a with one component, nothing with none).
    std::unique_ptr<Sweep> list(int components)
    {
        std::vector<ExpressionHandle> progress;
        for (int i = 0; i < components; ++i)
            progress.emplace_back(new Integer(i));
        auto made = std::make_unique<Sweep>(createStateOrder(0), createDBMStateSet(), std::move(progress));
        // The System must be set before start(); clear() then leaves no layers and nothing
        // waiting.
        configure(*made);
        made->start();
        made->clear();
        return made;
    }

    // The next waiting state's a, released with discard = not its store
    // flag; -1 when none is left.
    int next(PassedWaitingList& l)
    {
        GlobalStateReference* ref = nullptr;
        if (!l.get(&ref))
            return -1;
        // The blank state starts with a = b = 77 and store flag 0, so whatever it holds after
        // retrieve came from the stored state.
        GlobalState* s = blank();
        ref->retrieve(s);
        // Fixture states carry store flag 1, so a retrieved one is released with discard false and
        // stays in the passed set; a later put of the same state is therefore refused.
        ref->release(!s->getStoreFlag());
        return s->getVariables()[0];
    }
};

TEST_F(SweepLineTest, WithoutMeasuresOneLayerHoldsEveryStateUntilItIsExhausted)
{
    auto l = list(0);
    testing::internal::CaptureStderr();
    // With no expressions every state has the empty measure "()", so all share one layer and the
    // output shows a single insertion and removal.
    EXPECT_TRUE(l->put(zoned(1, 5, 5)));
    EXPECT_TRUE(l->put(zoned(2, 5, 5)));
    EXPECT_FALSE(l->put(zoned(1, 3, 3))); // covered
    EXPECT_EQ(l->size(), 2);
    EXPECT_EQ(next(*l), 1);
    EXPECT_FALSE(l->put(zoned(1, 5, 5))); // explored and still stored
    EXPECT_EQ(next(*l), 2);
    EXPECT_EQ(next(*l), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "inserting ()\nremoving ()\n");
    EXPECT_TRUE(l->measures().empty());
    // The dropped layer's states are forgotten.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(l->put(zoned(1, 5, 5)));
    // A new "()" layer is opened, printing a second insertion.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "inserting ()\n");
}

TEST_F(SweepLineTest, TheLowestLayerIsExploredFirstAndDroppedWhenExhausted)
{
    auto l = list(1);
    testing::internal::CaptureStderr();
    // The first layer sets the floor: while (3) is present, a lower measure throws instead of
    // opening a layer.
    l->put(state({}, 3));
    // A state below the first layer before anything is explored.
    EXPECT_THROW(l->put(state({}, 2)), RuntimeError);
    EXPECT_EQ(text(l->measures()), "(3)");
    l->put(state({}, 5));
    l->put(state({}, 4));
    // Layers are kept sorted by measure, not by arrival: 5 came before 4, yet (4) sits between (3)
    // and (5).
    EXPECT_EQ(text(l->measures()), "(3)(4)(5)");
    EXPECT_EQ(next(*l), 3);
    // Taking the state with a = 4 means layer (3) is exhausted, so measures() no longer lists it.
    EXPECT_EQ(next(*l), 4);
    EXPECT_EQ(text(l->measures()), "(4)(5)");
    EXPECT_EQ(next(*l), 5);
    EXPECT_EQ(next(*l), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "inserting (3)\ninserting (5)\ninserting (4)\nremoving (3)\nremoving (4)\nremoving (5)\n");
}

TEST_F(SweepLineTest, BadProgressMeasure)
{
    auto l = list(1);
    testing::internal::CaptureStderr();
    l->put(state({}, 0));
    EXPECT_EQ(next(*l), 0);
    l->put(state({}, 1));
    EXPECT_EQ(next(*l), 1); // layer (0) dropped
    // With layer (1) present, (0) lies below the layer being explored.
    try {
        l->put(state({}, 0));
        ADD_FAILURE() << "no exception";
    } catch (const RuntimeError& error) {
        EXPECT_STREQ(error.what(), "Bad progress measure");
    }
    // The refused put left nothing waiting.
    EXPECT_EQ(next(*l), -1);
    // Once no layer is left, (0) starts a new one.
    EXPECT_TRUE(l->put(state({}, 0)));
    EXPECT_EQ(text(l->measures()), "(0)");
    // Only the capture has to be ended; its text is not checked here.
    testing::internal::GetCapturedStderr();
}

TEST_F(SweepLineTest, AStateBelowTheLayerBeingExploredLeavesItIntact)
{
    auto l = list(1);
    testing::internal::CaptureStderr();
    l->put(state({}, 2, 7, 4));
    GlobalStateReference* ref = nullptr;
    ASSERT_TRUE(l->get(&ref));
    // The layer's last waiting key is out: nothing waits, but the layer is
    // being explored.
    EXPECT_EQ(l->size(), 0);
    // Refused even though nothing waits, because (2) is still present while its state is out.
    EXPECT_THROW(l->put(state({}, 1)), RuntimeError);
    EXPECT_EQ(text(l->measures()), "(2)");
    GlobalState* s = blank();
    ref->retrieve(s);
    EXPECT_EQ(s->getVariables()[1], 7);
    ref->release(false);
    EXPECT_FALSE(l->put(state({}, 2, 7, 4))); // still stored
    // The expected output shows (2) removed only after (3) is inserted, so the layer outlives its
    // last get until the list moves on.
    EXPECT_TRUE(l->put(state({}, 3)));
    EXPECT_EQ(next(*l), 3);
    EXPECT_EQ(next(*l), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "inserting (2)\ninserting (3)\nremoving (2)\nremoving (3)\n");
}

TEST_F(SweepLineTest, IncomparableMeasuresAreAppended)
{
    auto l = list(2);
    testing::internal::CaptureStderr();
    // Neither (1 0) nor (0 1) is componentwise at least the other, so the second is placed after
    // the first rather than sorted.
    l->put(state({}, 1, 0));
    l->put(state({}, 0, 1));
    l->put(state({}, 2, 2));
    l->put(state({}, 0, 2)); // before (2 2), the first layer >= it
    EXPECT_EQ(text(l->measures()), "(1 0)(0 1)(0 2)(2 2)");
    EXPECT_EQ(l->size(), 4);
    // Clearing drops every layer together with the waiting states.
    l->clear();
    EXPECT_TRUE(l->measures().empty());
    EXPECT_EQ(l->size(), 0);
    testing::internal::GetCapturedStderr();
}

TEST_F(SweepLineTest, CannotEnumerate)
{
    auto l = list(0);
    try {
        l->enumerate();
        ADD_FAILURE() << "no exception";
    } catch (const Bug& error) {
        EXPECT_STREQ(error.what(), "Not implemented");
    }
}

TEST_F(SweepLineTest, MeasuresCompareComponentwise)
{
    const std::vector<ExpressionHandle> ab = {new Integer(0), new Integer(1)};
    struct Case {
        int a1, b1, a2, b2;
        bool atLeast, greater, differs;
    };
    // The cases show that >= needs every component at least equal, > needs every component
    // strictly greater ((2 2) is not > (1 2)), and != holds when any component differs.
    for (const Case& c : std::vector<Case>{
             {1, 2, 1, 2, true, false, false},
             {2, 3, 1, 2, true, true, true},
             {2, 2, 1, 2, true, false, true},
             {1, 0, 0, 1, false, false, true},
             {0, 0, 1, 1, false, false, true},
         }) {
        SCOPED_TRACE(testing::Message() << c.a1 << " " << c.b1 << " vs " << c.a2 << " " << c.b2);
        const ProgressMeasure left(*state({}, c.a1, c.b1), ab);
        const ProgressMeasure right(*state({}, c.a2, c.b2), ab);
        EXPECT_EQ(left >= right, c.atLeast);
        EXPECT_EQ(left > right, c.greater);
        EXPECT_EQ(left != right, c.differs);
    }
    ProgressMeasure measure(*state({}, -4, 9), ab);
    // Increment adds one to each component: (-4 9) becomes (-3 10), and a default measure prints
    // as "()".
    measure.increment();
    std::ostringstream out;
    measure.print(out);
    ProgressMeasure().print(out);
    EXPECT_EQ(out.str(), "(-3 10)()");
}

TEST(SweepLineFactories, OrdersAndKinds)
{
    const std::vector<System::ProgressMeasure> none;
    for (int kind : {0, 1}) {
        // A first argument of 1 with a second of 0 or 1 yields a sweep-line list; a second of 2,
        // or a first of 3, yields null.
        std::unique_ptr<PassedWaitingList> made(createSweepLinePassedWaitingList(1, kind, none));
        EXPECT_TRUE(dynamic_cast<Sweep*>(made.get()));
    }
    EXPECT_EQ(createSweepLinePassedWaitingList(0, 2, none), nullptr);
    EXPECT_EQ(createSweepLinePassedWaitingList(3, 0, none), nullptr);
}

} // namespace
