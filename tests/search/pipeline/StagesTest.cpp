/*
 * Exercises the basic pipeline stages one at a time with the Item, RecordingSink and PassingFilter
 * helpers. The tests cover how a Repeater, an IfThenElseFork and an ObservableFilter route one
 * item and combine their sinks' answers, and that connect replaces the next sink instead of adding
 * one. They also check that FunctionToSinkAdapter turns a member function into a sink, and that a
 * Buffer is fed as a sink and drained as a source. Most tests push one item and compare the shared
 * log of which sinks saw it.
 */
#include "Recording.h"

#include "search/pipeline/Buffer.h"
#include "search/pipeline/FunctionToSinkAdapter.h"
#include "search/pipeline/IfThenElseFork.h"
#include "search/pipeline/ObservableFilter.h"
#include "search/pipeline/Repeater.h"

#include <gtest/gtest.h>

#include <deque>
#include <new>

namespace {

TEST(Repeater, CallsEverySinkNewestFirstAndAnswersTrueOnlyWhenAllDo)
{
    struct Case {
        bool a, b, c;  // answers of the sinks, in the order they are connected
        bool result;
    };
    // No short circuit: in the second case a answers false yet is still called, last, since it was
    // connected first; in the third, c answers false first and b and a still run.
    const Case cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, true, false, false},
        {false, false, false, false},
    };
    for (const Case& test : cases) {
        Log log;
        RecordingSink a("a", &log, test.a), b("b", &log, test.b), c("c", &log, test.c);
        pipeline::Repeater<Item> repeater;
        repeater.connect(&a);
        repeater.connect(&b);
        repeater.connect(&c);
        Item item{7};
        EXPECT_EQ(repeater.put(&item), test.result);
        EXPECT_EQ(log, (Log{"c:7", "b:7", "a:7"}));
    }

    // With no sinks connected, the combined answer is true.
    pipeline::Repeater<Item> empty;
    Item item{1};
    EXPECT_TRUE(empty.put(&item));
}

TEST(IfThenElseFork, SendsToTheBranchThePredicateChoosesAndAnswersItsResult)
{
    struct Case {
        bool predicate, thenAnswer, otherwiseAnswer;
        Log expected;
        bool result;
    };
    // The result follows the chosen branch, not the predicate: in the second case the predicate
    // says true but then answers false, so put answers false.
    const Case cases[] = {
        {true, true, true, {"predicate:3", "then:3"}, true},
        {true, false, true, {"predicate:3", "then:3"}, false},
        {false, true, true, {"predicate:3", "otherwise:3"}, true},
        {false, true, false, {"predicate:3", "otherwise:3"}, false},
    };
    for (const Case& test : cases) {
        Log log;
        RecordingSink predicate("predicate", &log, test.predicate);
        RecordingSink then("then", &log, test.thenAnswer);
        RecordingSink otherwise("otherwise", &log, test.otherwiseAnswer);
        pipeline::IfThenElseFork<Item> fork;
        fork.connect(&predicate);
        fork.setThen(&then);
        fork.setOtherwise(&otherwise);
        Item item{3};
        EXPECT_EQ(fork.put(&item), test.result);
        EXPECT_EQ(log, test.expected);
    }
}

// The element is the fork's: when the predicate fails, the branch of the
// elements not taken receives it (a passed list out of memory: the state
// goes back to its pool).
TEST(IfThenElseFork, HandsTheElementToOtherwiseWhenThePredicateFails)
{
    struct FailingPredicate : RecordingSink {
        using RecordingSink::RecordingSink;
        bool put(Item* item) override
        {
            RecordingSink::put(item);
            // Throws after logging, so the log shows the predicate ran before otherwise received
            // the item.
            throw std::bad_alloc();
        }
    };
    Log log;
    FailingPredicate predicate("predicate", &log);
    RecordingSink then("then", &log), otherwise("otherwise", &log);
    pipeline::IfThenElseFork<Item> fork;
    fork.connect(&predicate);
    fork.setThen(&then);
    fork.setOtherwise(&otherwise);
    Item item{2};
    EXPECT_THROW(fork.put(&item), std::bad_alloc);
    // otherwise still gets the item, and the exception then reaches the caller.
    EXPECT_EQ(log, (Log{"predicate:2", "otherwise:2"}));
}

TEST(IfThenElseFork, ConnectReplacesThePredicate)
{
    Log log;
    RecordingSink first("first", &log, true), second("second", &log, false);
    RecordingSink then("then", &log), otherwise("otherwise", &log);
    pipeline::IfThenElseFork<Item> fork;
    fork.connect(&first);
    // The second connect replaces the first predicate: first is never called, and second answers
    // false, which sends the item to otherwise.
    fork.connect(&second);
    fork.setThen(&then);
    fork.setOtherwise(&otherwise);
    Item item{1};
    fork.put(&item);
    EXPECT_EQ(log, (Log{"second:1", "otherwise:1"}));
}

// Logs its calls; before answers `admit`, after answers the negation of the
// result it is given, so that a test sees which answer the filter returns.
class InvertingObserver : public pipeline::ObservableFilter<Item>::Observer {
public:
    InvertingObserver(Log* log, bool admit) : log(log), admit(admit) {}
    bool before(Item* item) override
    {
        log->push_back("before:" + std::to_string(item->value));
        return admit;
    }
    bool after(bool result) override
    {
        log->push_back(result ? "after:true" : "after:false");
        // Negating lets the test tell the observer's answer from the downstream one, because
        // filter.put returns the opposite of what next answered.
        return !result;
    }

    Log* log;
    bool admit;
};

TEST(ObservableFilter, RejectedItemIsNotPassedOnAndAnswersFalse)
{
    Log log;
    InvertingObserver observer(&log, false);
    RecordingSink next("next", &log, false);
    pipeline::ObservableFilter<Item> filter(&observer);
    filter.connect(&next);
    Item item{4};
    EXPECT_FALSE(filter.put(&item));
    // When before refuses the item, neither next nor after runs.
    EXPECT_EQ(log, (Log{"before:4"}));
}

TEST(ObservableFilter, AdmittedItemGoesOnAndTheObserverDecidesTheResult)
{
    for (bool downstream : {true, false}) {
        Log log;
        InvertingObserver observer(&log, true);
        RecordingSink next("next", &log, downstream);
        // Set through setObserver here, while the rejecting test passes the observer to the
        // constructor.
        pipeline::ObservableFilter<Item> filter;
        filter.setObserver(&observer);
        filter.connect(&next);
        Item item{5};
        EXPECT_EQ(filter.put(&item), !downstream);
        EXPECT_EQ(log, (Log{"before:5", "next:5", downstream ? "after:true" : "after:false"}));
    }
}

TEST(AbstractFilter, ConnectReplacesTheNextSink)
{
    Log log;
    RecordingSink first("first", &log), second("second", &log, false);
    PassingFilter filter("filter", &log);
    filter.connect(&first);
    filter.connect(&second);
    Item item{2};
    // second answers false and that answer comes back through the filter, which shows that first
    // is no longer connected.
    EXPECT_FALSE(filter.put(&item));
    EXPECT_EQ(log, (Log{"filter:2", "second:2"}));
}

class Collector {
public:
    virtual ~Collector() = default;
    virtual bool collect(Item* item)
    {
        seen.push_back(item->value);
        return true;
    }
    std::vector<int> seen;
};

class RejectingCollector : public Collector {
public:
    bool collect(Item* item) override
    {
        seen.push_back(-item->value);
        return false;
    }
};

TEST(FunctionToSinkAdapter, CallsTheOwnersOperationThroughItsOverride)
{
    RejectingCollector owner;
    // The adapter holds the base member function, yet calling it on a RejectingCollector
    // dispatches to the override, which records -6 and answers false.
    pipeline::FunctionToSinkAdapter<Collector, Item> adapter(&owner, &Collector::collect);
    // Called through the Sink base reference, so put is reached as a virtual override.
    pipeline::Sink<Item>& sink = adapter;
    Item item{6};
    EXPECT_FALSE(sink.put(&item));
    EXPECT_EQ(owner.seen, (std::vector<int>{-6}));

    Collector plain;
    pipeline::FunctionToSinkAdapter<Collector, Item> plainAdapter(&plain, &Collector::collect);
    EXPECT_TRUE(plainAdapter.put(&item));
    EXPECT_EQ(plain.seen, (std::vector<int>{6}));
}

// Takes items in and hands their values out first in, first out.
class ValueQueue : public pipeline::Buffer<Item, int> {
public:
    bool put(Item* item) override
    {
        values.push_back(item->value);
        return true;
    }
    bool get(int* out) override
    {
        if (values.empty())
            return false;
        *out = values.front();
        values.pop_front();
        return true;
    }
    std::deque<int> values;
};

TEST(Buffer, FedThroughItsSinkFaceAndDrainedThroughItsSourceFace)
{
    Log log;
    ValueQueue queue;
    PassingFilter filter("filter", &log);
    // The queue is fed only through its sink face, by the filter.
    filter.connect(&queue);
    Item one{1}, two{2};
    filter.put(&one);
    filter.put(&two);

    pipeline::Source<int>& source = queue;
    int value = 0;
    ASSERT_TRUE(source.get(&value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(source.get(&value));
    EXPECT_EQ(value, 2);
    // An empty queue answers false and leaves the output untouched, so value keeps the 2 from the
    // last read.
    EXPECT_FALSE(source.get(&value));
    EXPECT_EQ(value, 2);
}

} // namespace
