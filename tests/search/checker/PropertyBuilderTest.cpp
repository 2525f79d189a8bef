/*
 * Tests PropertyBuilder against one fixed one-process model. The fixture builds a CheckerModel
 * from the model text and a builder over that model's builder. Each test parses property text,
 * then reads back the records, the errors and the compiled expressions. records() flattens each
 * PropertyRecord into a comparable Record and expects each one to be compiled. Several tests call
 * parse repeatedly on one builder: each parse replaces the previous records and errors, and only
 * the quit flag is kept.
 */
#include "tests/search/checker/CheckerModel.h"

#include "base/Exceptions.h"
#include "model/property/TCTLExpressions.h"
#include "parser/parsed/expression_kinds.h"
#include "search/checker/PropertyBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The model declares x, i and P with locations A and B; a property naming j refers to nothing
// declared.
const char* const model = "clock x;\nint i;\n"
                          "process P() { state A, B; init A; trans A -> B { guard x >= 1; assign i := 1; }; }\n"
                          "system P;\n";

// A snapshot of one PropertyRecord that gtest can compare with the defaulted ==.
struct Record {
    int line;
    int index;
    PropertyType type;
    std::string text;
    bool operator==(const Record&) const = default;
};

// Lets gtest print the Records of a failed comparison.
std::ostream& operator<<(std::ostream& out, const Record& r)
{
    return out << "{" << r.line << ", " << r.index << ", " << int(r.type) << ", " << r.text << "}";
}

std::vector<Record> records(const PropertyBuilder& builder)
{
    std::vector<Record> out;
    for (const PropertyRecord& r : builder) {
        out.push_back({r.line, r.index, r.type, r.expression.toString()});
        // Checked for every record, so each listing also asserts that every kept property was
        // compiled.
        EXPECT_TRUE(r.compiled) << r.expression.toString();
    }
    return out;
}

class PropertyBuilderTest : public ::testing::Test {
protected:
    // The builder is made from checker.model.builder, so checker must be declared before builder
    // and thus constructed first.
    PropertyBuilderTest() : checker(model), builder(new PropertyBuilder(checker.model.builder)) {}

    CheckerModel checker;
    base::Handle<PropertyBuilder> builder;
};

TEST_F(PropertyBuilderTest, EveryPropertyGivesARecordInTextOrder)
{
    builder->parse("E<> P.B\nA[] x >= 0\n\nA<> i == 1\nE[] P.A && x < 3\n");
    EXPECT_FALSE(builder->hasErrors());
    EXPECT_EQ(records(*builder), (std::vector<Record>{{1, 0, EF, "P.B"},
                                                      {2, 1, AG, "x >= 0"},
                                                      {4, 2, AF, "i == 1"},
                                                      {5, 3, EG, "P.A && x < 3"}}));
    EXPECT_FALSE(builder->hasQuit());
}

TEST_F(PropertyBuilderTest, ALeadsToPropertyHoldsBothSidesCompiledApart)
{
    builder->parse("P.A --> x > 2 && i == 1\n");
    ASSERT_FALSE(builder->hasErrors());
    ASSERT_EQ(builder->getProperties().size(), 1u);
    const PropertyRecord& r = builder->getProperties().front();
    EXPECT_EQ(r.type, LEADSTO);
    EXPECT_EQ(r.line, 1);
    // The leads-to record keeps both sides as the two children of one expression.
    EXPECT_EQ(r.expression.getKind(), VEKT::kind::LEADS_TO);
    ASSERT_EQ(r.expression.getSize(), 2);
    EXPECT_EQ(r.expression[0].toString(), "P.A");
    EXPECT_EQ(r.expression[1].toString(), "x > 2 && i == 1");
    // Compiled, the two sides become an OrExpr: a plain predicate on the left and a conjunction on
    // the right.
    auto* pair = dynamic_cast<OrExpr*>(r.compiled.get());
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->getLeft()->getKind(), TCTLExpression::predicateKind);
    EXPECT_EQ(pair->getRight()->getKind(), TCTLExpression::andKind);
}

TEST_F(PropertyBuilderTest, TheFirstErrorStopsTheRecords)
{
    struct Case {
        const char* text;
        std::vector<Record> kept;
        int errorLine;
    };
    // An unknown name, an assignment and an unclosed parenthesis; records before the error are
    // kept, none after it.
    const std::vector<Case> cases{
        {"E<> P.B\nA[] j > 1\nE<> i == 1\n", {{1, 0, EF, "P.B"}}, 2},
        {"A[] i = 1\nE<> P.B\n", {}, 1},
        {"E<> P.B\nE<> (i ==\nE<> P.A\n", {{1, 0, EF, "P.B"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        builder->parse(c.text);
        EXPECT_TRUE(builder->hasErrors());
        EXPECT_EQ(records(*builder), c.kept);
        ASSERT_FALSE(builder->getErrorCollector().getErrors().empty());
        // The first error reports the line of the faulty property.
        EXPECT_EQ(builder->getErrorCollector().getErrors().front().first_line, c.errorLine);
    }
}

TEST_F(PropertyBuilderTest, WritingALocationOrAProcessIsASideEffect)
{
    // As writing an integer is, under every quantifier and on either side
    // of a leads-to.
    for (const char* text : {"E<> P.A++", "E<> ++P.A", "A[] P.A = 0", "E[] P.A += 1", "A<> P.B--", "E<> --P.B",
                             "E<> P.A && (P.B = 1)", "P.A++ --> P.B", "P.A --> P.B = 1", "A[] i++",
                             "i = 1 --> P.B"}) {
        SCOPED_TRACE(text);
        builder->parse(text);
        EXPECT_TRUE(records(*builder).empty());
        ASSERT_FALSE(builder->getErrorCollector().getErrors().empty());
        EXPECT_EQ(builder->getErrorCollector().getErrors().front().message, "Property must be side effect free");
    }
    // Comparing two locations with == is a read, so both properties are accepted.
    builder->parse("E<> P.A == P.B\nP.A --> P.B\n");
    EXPECT_FALSE(builder->hasErrors());
    EXPECT_EQ(records(*builder).size(), 2u);
}

TEST_F(PropertyBuilderTest, AnUnknownQuantifierIsABugAndLeavesNoFragment)
{
    builder->pushTrue();
    // A quantifier code the builder does not know throws Bug, and the expression pushed by
    // pushTrue is gone as well.
    EXPECT_THROW(builder->addProperty(59, 1), Bug);
    EXPECT_TRUE(builder->getExpressions().empty());
    EXPECT_TRUE(builder->getProperties().empty());
}

TEST_F(PropertyBuilderTest, AParseForgetsTheLastButKeepsTheQuit)
{
    builder->parse("A[] j > 1\nquit\n");
    EXPECT_TRUE(builder->hasErrors());
    EXPECT_TRUE(builder->hasQuit());
    // This parse clears the earlier error and records but leaves hasQuit set.
    builder->parse("E<> P.B\n");
    EXPECT_FALSE(builder->hasErrors());
    EXPECT_TRUE(builder->hasQuit());
    EXPECT_EQ(records(*builder), (std::vector<Record>{{1, 0, EF, "P.B"}}));
}

TEST_F(PropertyBuilderTest, DeadlockTermsAreCompiledToTheirPredicates)
{
    builder->parse("A[] not deadlock\nE<> x < 6 && deadlock\nA[] x >= 6 || not deadlock\n"
                   "deadlock --> P.B && deadlock\n");
    ASSERT_FALSE(builder->hasErrors());
    std::vector<TCTLExpression*> compiled;
    for (const PropertyRecord& r : *builder)
        compiled.push_back(r.compiled.get());
    ASSERT_EQ(compiled.size(), 4u);
    // Each form of deadlock term compiles to its own class: negated, in a conjunction, in a
    // disjunction.
    EXPECT_NE(dynamic_cast<NotDeadlockExpr*>(compiled[0]), nullptr);
    EXPECT_NE(dynamic_cast<DeadlockConjunction*>(compiled[1]), nullptr);
    EXPECT_NE(dynamic_cast<DeadlockDisjunction*>(compiled[2]), nullptr);
    auto* pair = dynamic_cast<OrExpr*>(compiled[3]);
    ASSERT_NE(pair, nullptr);
    // The leads-to pair stays a plain OrExpr although its right side contains deadlock; the bare
    // deadlock on the left becomes a CDDDeadlockExpr.
    EXPECT_EQ(dynamic_cast<DeadlockDisjunction*>(pair), nullptr) << "a leads-to pair is not a disjunction";
    EXPECT_NE(dynamic_cast<CDDDeadlockExpr*>(pair->getLeft()), nullptr);
    EXPECT_NE(dynamic_cast<DeadlockConjunction*>(pair->getRight()), nullptr);
}

} // namespace
