/*
 * Tests two reachability stages on a one-clock model. QueryFilter takes a compiled property
 * through setProperty and splits it into conjunctions. For each state it passes the state on once
 * per conjunction that holds, with the zone cut to that conjunction's part. A false or failing
 * term ends only its own conjunction; failures are printed when verbose and noted in a
 * PropertyFaults record when one is set. NewProgress counts the successor pairs it passes on and
 * writes a throughput report to standard error.
 */
#include "search/reachability/NewProgress.h"
#include "search/reachability/QueryFilter.h"

#include "SearchFixture.h"
#include "base/Exceptions.h"
#include "dbm/bound.h"
#include "model/state/Region.h"
#include "model/property/TCTLExpressions.h"
#include "model/tables/Verbose.h"
#include "search/OptionKeys.h"
#include "search/PropertyFaults.h"
#include "search/StageRoles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The bounds x >= -lower and x <= upper of every state put into it.
class ZoneSink : public pipeline::PureSink<GlobalState> {
public:
    bool put(GlobalState* state) override
    {
        // bound(0, 1) bounds 0 - x and bound(1, 0) bounds x, so a state cut to x > 5 gives the
        // pair (strict -5, weak 10) under the invariant.
        zones.emplace_back(state->getZone()->bound(0, 1), state->getZone()->bound(1, 0));
        return true;
    }
    std::vector<std::pair<dbm_bound_t, dbm_bound_t>> zones;
};

// The invariant x <= 10 gives the delayed initial state the zone 0 <= x <= 10, which the
// properties below cut into parts.
const char bounded[] = "clock x;\n"
                       "process P() { state A { x <= 10 }; init A; }\n"
                       "system P;\n";

TEST(QueryFilter, PutsTheStateOncePerSatisfiedConjunctionWithItsPart)
{
    using Zone = std::pair<dbm_bound_t, dbm_bound_t>;
    struct Case {
        const char* property;
        std::vector<Zone> zones;
    };
    // For x > 12 || x <= 3 the first disjunct is empty inside 0 to 10, so only [0, 3] arrives; x >
    // 12 alone delivers nothing.
    const std::vector<Case> cases = {
        {"x < 2 || x > 5", {{dbm_bound_weak(0), dbm_bound_strict(2)}, {dbm_bound_strict(-5), dbm_bound_weak(10)}}},
        {"x > 5 && x < 8", {{dbm_bound_strict(-5), dbm_bound_strict(8)}}},
        {"x > 12 || x <= 3", {{dbm_bound_weak(0), dbm_bound_weak(3)}}},
        {"x > 12", {}},
    };
    CompiledModel model(bounded);
    ASSERT_TRUE(model.system);
    for (const Case& test : cases) {
        TCTLExpressionHandle property = model.builder->compileProperty(model.parse(test.property));
        QueryFilter query;
        ZoneSink sink;
        query.connect(&sink);
        query.setProperty(option::EXPRESSION, property.get());
        GlobalState* state = model.system->getInitialState();
        // Delay and invariants come before the query, so the zone spans 0 to 10 rather than only x
        // = 0.
        state->delay();
        ASSERT_TRUE(model.system->applyInvariants(state));
        // put answers true in every case, even when no conjunction holds and the sink gets
        // nothing.
        EXPECT_TRUE(query.put(state));
        EXPECT_EQ(sink.zones, test.zones) << test.property;
    }
}

// A term that answers a fixed truth value, or fails, and counts its calls.
class Term : public AbstractTCTLExpression {
public:
    enum Answer { no, yes, fails };
    explicit Term(Answer answer) : answer_(answer) {}
    void accept(TCTLVisitor&) override {}
    bool isTimeInvariant() const override { return true; }
    void print(std::ostream& out) const override { out << "term"; }
    int getKind() const override { return predicateKind; }
    TCTLExpressionHandle negate() override { return new Term(answer_ == yes ? no : yes); }
    bool evaluate(PublicState&) override
    {
        ++calls;
        if (answer_ == fails)
            throw CannotEvaluateExpression("index %d out of range", 7);
        return answer_ == yes;
    }
    int calls = 0;

private:
    Answer answer_;
};

TEST(QueryFilter, AFalseOrFailingTermEndsItsConjunction)
{
    CompiledModel model(bounded);
    ASSERT_TRUE(model.system);
    base::Handle<Term> failing = new Term(Term::fails);
    base::Handle<Term> afterFailing = new Term(Term::yes);
    base::Handle<Term> falseTerm = new Term(Term::no);
    base::Handle<Term> afterFalse = new Term(Term::yes);
    base::Handle<Term> alone = new Term(Term::yes);
    TCTLExpressionHandle property =
        new OrExpr(new AndExpr(failing, afterFailing), new OrExpr(new AndExpr(falseTerm, afterFalse), alone));
    QueryFilter query;
    fixture::RecordingSink sink;
    query.connect(&sink);
    query.setProperty(option::EXPRESSION, property.get());
    // The nested Or and two Ands flatten into three conjunctions: failing with afterFailing,
    // falseTerm with afterFalse, and alone.
    ASSERT_EQ(query.getConjunctions().size(), 3u);

    for (bool verbose : {false, true}) {
        setVerbose(verbose);
        testing::internal::CaptureStderr();
        // Each put evaluates every conjunction again; only the third holds, so the sink gets one
        // state per put, two in all.
        query.put(model.system->getInitialState());
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors, verbose ? "Cannot evaluate property: index 7 out of range\n" : "");
    }
    // Verbosity is global, so it is reset for the tests that follow.
    setVerbose(false);
    EXPECT_EQ(sink.seen.size(), 2u);
    EXPECT_EQ(failing->calls, 2);
    // Zero calls: the failing term and the false term each stop their conjunction before its next
    // term is evaluated.
    EXPECT_EQ(afterFailing->calls, 0);
    EXPECT_EQ(falseTerm->calls, 2);
    EXPECT_EQ(afterFalse->calls, 0);
    EXPECT_EQ(alone->calls, 2);
}

// Holds on every state, but only in pieces, whose making fails.
class FailingPieces : public Term {
public:
    FailingPieces() : Term(yes) {}
    // Answering false makes the query cut the state through restrict, which fails here even though
    // evaluate answers true.
    bool evaluateCutsToPart() const override { return false; }
    void restrict(StateList&) override { throw CannotEvaluateExpression("division by zero"); }
};

TEST(QueryFilter, NotesAFailedEvaluationInTheChecksRecord)
{
    CompiledModel model(bounded);
    ASSERT_TRUE(model.system);
    struct Case {
        const char* name;
        TCTLExpressionHandle property;
        bool faults;
        size_t seen;
    };
    // In the first case a fault is noted, yet the other conjunction still delivers the state. In
    // the second, the only conjunction fails while being cut, so nothing arrives. A false term is
    // no fault.
    const std::vector<Case> cases = {
        {"a term fails", new OrExpr(new Term(Term::fails), new Term(Term::yes)), true, 1},
        {"the pieces cannot be made", new FailingPieces, true, 0},
        {"false and true terms", new OrExpr(new Term(Term::no), new Term(Term::yes)), false, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QueryFilter query;
        fixture::RecordingSink sink;
        PropertyFaults faults;
        query.connect(&sink);
        query.setProperty(option::PROPERTY_FAULTS, &faults);
        query.setProperty(option::EXPRESSION, test.property.get());
        query.put(model.system->getInitialState());
        EXPECT_EQ(faults.met(), test.faults);
        EXPECT_EQ(sink.seen.size(), test.seen);
    }
}

// Counts the pairs it receives and releases their states.
class PairSink : public pipeline::PureSink<Succ> {
public:
    bool put(Succ* pair) override
    {
        // Each pair carries its own initial state from the loop below, and the sink releases it
        // once counted.
        pair->first->release();
        ++count;
        return true;
    }
    int count = 0;
};

TEST(NewProgress, ReportsAfterTheFirstSampleAndPassesEveryPair)
{
    CompiledModel model(bounded);
    ASSERT_TRUE(model.system);
    // The test never adds states to this list, which matches the load of 0 in the report.
    std::unique_ptr<PassedWaitingList> list(createSimplePassedWaitingList(0, 0));
    // The standard configuration plays the role with this stage.
    std::unique_ptr<NewProgress> stage(FilterConfiguration().createAs<NewProgress>(role::PROGRESS_FILTER));
    NewProgress* progress = stage.get();
    ASSERT_NE(progress, nullptr);
    PairSink sink;
    progress->connect(&sink);
    progress->setProperty(option::PWLIST, list.get());
    // The pairs carry a one-element transition array whose entry is null.
    const Transition* none[] = {nullptr};
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1001; ++i) {
        Succ pair{model.system->getInitialState(), none};
        progress->put(&pair);
    }
    const std::string report = testing::internal::GetCapturedStderr();
    // Every pair reaches both the sink and the total, while standard error holds a single report.
    EXPECT_EQ(sink.count, 1001);
    EXPECT_EQ(progress->getTotal(), 1001);
    // "Throughput: <rate> states/sec, Load: 0 states", 20 blanks, "\r"; the
    // rate becomes the sample size.
    const std::string rate = std::to_string(progress->getSampleSize());
    EXPECT_GT(progress->getSampleSize(), 0);
    EXPECT_EQ(report, "Throughput: " + rate + " states/sec, Load: 0 states" + std::string(20, ' ') + "\r");
}

} // namespace
