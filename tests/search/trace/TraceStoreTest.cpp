/*
 * Checks the trace stores and the traces they produce. MemoryTraceStore keeps each record as a
 * parent word followed by a null-terminated step in one array, and a record's id is its offset
 * there. It builds traces by following parents back from a record. NullTraceStore keeps nothing.
 * Helpers walk any trace with first, atEnd, current and next, so that MemoryTraceStore traces,
 * NullTrace, OneStepTrace and concatenate can all be compared as lists of steps.
 */
#include "base/Exceptions.h"
#include "search/trace/MemoryTraceStore.h"
#include "search/trace/Trace.h"
#include "search/trace/TraceStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Edges are only stored and compared, never used: any address will do,
// above 32 bits too.
const Transition* edge(uintptr_t address) { return reinterpret_cast<const Transition*>(address); }

const Transition* const e1 = edge(0x7ffe12345670);
const Transition* const e2 = edge(0x5555aaaa0008);
const Transition* const e3 = edge(0x10);

std::vector<const Transition*> step(const Transition* const* edges)
{
    // A null array yields an empty step, which is what current() returns once a OneStepTrace is
    // past its step.
    std::vector<const Transition*> out;
    if (edges)
        for (; *edges; ++edges)
            out.push_back(*edges);
    return out;
}

// Every step of the trace from its start.
std::vector<std::vector<const Transition*>> steps(Trace& trace)
{
    std::vector<std::vector<const Transition*>> out;
    // first() rewinds the trace; guard stops at 100 steps, so a trace that never ends fails the
    // comparison instead of hanging.
    trace.first();
    for (int guard = 0; !trace.atEnd() && guard < 100; ++guard, trace.next())
        out.push_back(step(trace.current()));
    return out;
}

using Steps = std::vector<std::vector<const Transition*>>;

bool isNullTrace(const TraceHandle& trace) { return dynamic_cast<NullTrace*>(trace.get()) != nullptr; }

// root 0; a (root, {e1, e2}); b (a, {e3}); c (root, {e2}).
class MemoryTraceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Transition* first[] = {e1, e2, nullptr};
        const Transition* second[] = {e3, nullptr};
        const Transition* third[] = {e2, nullptr};
        // The root record has no step and the parent -1.
        root = store->store(nullptr, -1);
        a = store->store(first, root);
        b = store->store(second, a);
        c = store->store(third, root);
    }

    base::Handle<MemoryTraceStore> store = new MemoryTraceStore;
    int root = -1, a = -1, b = -1, c = -1;
};

TEST_F(MemoryTraceStoreTest, RecordsLieBackToBack)
{
    // Offsets follow from record sizes. Root takes 1 word (parent only). a takes 4 (parent, e1,
    // e2, null), so b starts at 5. b takes 3, so c starts at 8. c takes 3, which brings the size
    // to 11.
    EXPECT_EQ(root, 0);
    EXPECT_EQ(a, 1);  // parent word only before it
    EXPECT_EQ(b, 5);  // parent, two edges, 0
    EXPECT_EQ(c, 8);
    EXPECT_EQ(store->size(), 11u);
    EXPECT_EQ(store->getParent(root), -1);
    EXPECT_EQ(store->getParent(b), a);
    // A record may have a step without edges, or none at all.
    const Transition* empty[] = {nullptr};
    // d takes 2 words (parent and null), so e starts at 13. e's record has no step at all, yet its
    // trace still ends with an empty step for it.
    int d = store->store(empty, c);
    int e = store->store(nullptr, d);
    EXPECT_EQ(d, 11);
    EXPECT_EQ(e, 13);
    EXPECT_EQ(steps(*store->createTrace(e)), (Steps{{e2}, {}, {}}));
}

TEST_F(MemoryTraceStoreTest, TracesFromTheRoot)
{
    // The root's trace is a real trace of length 0, not a NullTrace, and its current step is
    // empty.
    TraceHandle toRoot = store->createTrace(root);
    EXPECT_FALSE(isNullTrace(toRoot));
    EXPECT_EQ(toRoot->length(), 0);
    EXPECT_TRUE(toRoot->atEnd());
    EXPECT_EQ(step(toRoot->current()), std::vector<const Transition*>{});

    TraceHandle toB = store->createTrace(b);
    EXPECT_EQ(toB->length(), 2);
    // Already at its first step.
    EXPECT_EQ(step(toB->current()), (std::vector<const Transition*>{e1, e2}));
    EXPECT_EQ(steps(*toB), (Steps{{e1, e2}, {e3}}));
    EXPECT_EQ(steps(*store->createTrace(c)), (Steps{{e2}}));

    // -1, the end offset 11 and offsets beyond it all yield a NullTrace.
    for (int off : {-1, 11, 1000})
        EXPECT_TRUE(isNullTrace(store->createTrace(off))) << off;
}

TEST_F(MemoryTraceStoreTest, TracesBetweenTwoStates)
{
    // A trace between two states contains only the steps after from.
    EXPECT_EQ(steps(*store->createTrace(a, b)), (Steps{{e3}}));
    EXPECT_EQ(steps(*store->createTrace(root, b)), (Steps{{e1, e2}, {e3}}));
    // The same state on both ends, or either id outside the store, yields a NullTrace.
    for (auto [from, to] : std::vector<std::pair<int, int>>{{a, a}, {a, -1}, {-1, b}, {a, 11}, {11, a}})
        EXPECT_TRUE(isNullTrace(store->createTrace(from, to))) << from << " " << to;

    // From a state that is not on the path to the other.
    for (auto [from, to] : std::vector<std::pair<int, int>>{{b, a}, {c, b}, {a, c}}) {
        // When the ids are valid but unrelated, createTrace throws a Bug instead of returning a
        // NullTrace.
        try {
            store->createTrace(from, to);
            ADD_FAILURE() << from << " " << to;
        } catch (const Bug& bug) {
            EXPECT_STREQ(bug.what(), "Invalid arguments in call to MemoryTraceStore::createTrace");
        }
    }
}

TEST_F(MemoryTraceStoreTest, ATraceKeepsItsStoreAlive)
{
    // The trace holds the store through its handle, so the records stay readable after the test
    // drops its own handle.
    TraceHandle trace = store->createTrace(b);
    store = nullptr;
    EXPECT_EQ(steps(*trace), (Steps{{e1, e2}, {e3}}));
}

TEST(NullTraceStore, KeepsNothing)
{
    NullTraceStore store;
    const Transition* edges[] = {e1, nullptr};
    // Every store call returns -1, and every createTrace yields a NullTrace.
    EXPECT_EQ(store.store(nullptr, -1), -1);
    EXPECT_EQ(store.store(edges, -1), -1);
    EXPECT_TRUE(isNullTrace(store.createTrace(-1)));
    EXPECT_TRUE(isNullTrace(store.createTrace(0)));
    EXPECT_TRUE(isNullTrace(store.createTrace(-1, -1)));
}

TEST(Traces, NullAndOneStepTraces)
{
    NullTrace none;
    // first and next change nothing on a NullTrace; current is a non-null array whose first entry
    // is null, which is an empty step.
    none.first();
    none.next();
    EXPECT_EQ(none.length(), 0);
    EXPECT_TRUE(none.atEnd());
    ASSERT_NE(none.current(), nullptr);
    EXPECT_EQ(none.current()[0], nullptr);

    const Transition* edges[] = {e1, e2, nullptr};
    OneStepTrace one(edges);
    EXPECT_EQ(one.length(), 1);
    EXPECT_FALSE(one.atEnd());
    // current() returns the array that was passed in; after next() it returns null, and first()
    // brings the array back.
    EXPECT_EQ(one.current(), edges);
    one.next();
    EXPECT_TRUE(one.atEnd());
    EXPECT_EQ(one.current(), nullptr);
    one.first();
    EXPECT_EQ(one.current(), edges);
}

TEST(Traces, Concatenation)
{
    const Transition* s1[] = {e1, nullptr};
    const Transition* s2[] = {e2, nullptr};
    base::Handle<MemoryTraceStore> store = new MemoryTraceStore;
    int root = store->store(nullptr, -1);
    int x = store->store(s1, root);
    int y = store->store(s2, x);

    TraceHandle empty = new NullTrace;
    TraceHandle loop = store->createTrace(x, y);
    TraceHandle prefix = new OneStepTrace(s1);
    // Concatenating with an empty part, either a NullTrace or a length-0 store trace, returns the
    // other handle itself.
    EXPECT_EQ(concatenate(empty, loop), loop);
    EXPECT_EQ(concatenate(loop, empty), loop);
    EXPECT_EQ(concatenate(store->createTrace(root), loop), loop);

    // Two non-empty parts give a new trace of length 1 + 1.
    TraceHandle both = concatenate(prefix, loop);
    EXPECT_NE(both, prefix);
    EXPECT_NE(both, loop);
    EXPECT_EQ(both->length(), 2);
    EXPECT_EQ(steps(*both), (Steps{{e1}, {e2}}));
    // first starts both parts again.
    EXPECT_EQ(steps(*both), (Steps{{e1}, {e2}}));
    both->next();
    EXPECT_TRUE(both->atEnd());
    EXPECT_EQ(both->current(), nullptr);

    // A concatenation can itself be concatenated: 2 + 2 steps, replayed in order.
    TraceHandle longer = concatenate(both, store->createTrace(root, y));
    EXPECT_EQ(longer->length(), 4);
    EXPECT_EQ(steps(*longer), (Steps{{e1}, {e2}, {e1}, {e2}}));
}

} // namespace
