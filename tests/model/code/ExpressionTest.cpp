/*
 * Unit tests of the expression tree classes, run against a FakeState. They cover the order in
 * which composite expressions evaluate their operands, wrapping arithmetic and Product's range
 * bounds, negation and location tests, reference-counted ownership of operands, and the order of
 * ExpressionVisitor calls. Probe records each evaluation in a shared log, so a test checks
 * evaluation order by comparing that log with the expected names.
 */
#include "model/code/Expressions.h"

#include "tests/model/FakeState.h"
#include "model/system/ControlState.h"
#include "model/code/ExpressionVisitor.h"
#include "model/code/Program.h"
#include "model/code/ProgramExpression.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Appends its name to a log when evaluated and yields its value, or fails
// after logging; counts its own destruction.
class Probe : public Expression {
public:
    // log is held by reference and must outlive the probe; destroyed, when given, goes up once per
    // destruction, so a test can see when the last handle lets go.
    Probe(std::vector<std::string>& log, std::string name, int value, bool fails = false, int* destroyed = nullptr)
        : log_(log), name_(std::move(name)), value_(value), fails_(fails), destroyed_(destroyed)
    {
    }
    ~Probe() override
    {
        if (destroyed_)
            ++*destroyed_;
    }

    void accept(ExpressionVisitor&) override {}
    int evaluate(PublicState&) override
    {
        // The name is logged before any throw, so a failing probe still shows in the log that it
        // was reached.
        log_.push_back(name_);
        if (fails_)
            throw CannotEvaluateExpression("%s failed", name_.c_str());
        return value_;
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
    int value_;
    bool fails_;
    int* destroyed_;
};

TEST(ExpressionTest, CommaChainsRunInOrderAndYieldTheLastValue)
{
    std::vector<std::string> log;
    FakeState state;
    // The left operand is itself a comma chain, so e1 and e2 run inside it before e3, and only
    // e3's value 3 comes out.
    ExpressionHandle chain = new CommaExpression(
        new CommaExpression(new Probe(log, "e1", 1), new Probe(log, "e2", 2)), new Probe(log, "e3", 3));
    EXPECT_EQ(chain->evaluate(state), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"e1", "e2", "e3"}));
}

TEST(ExpressionTest, ProductEvaluatesItsRightOperandFirst)
{
    std::vector<std::string> log;
    FakeState state;
    ExpressionHandle product = new Product(new Probe(log, "left", 6), new Probe(log, "right", 7));
    EXPECT_EQ(product->evaluate(state), 42);
    EXPECT_EQ(log, (std::vector<std::string>{"right", "left"}));

    // A failing right operand stops the evaluation before the left one.
    log.clear();
    ExpressionHandle failing = new Product(new Probe(log, "left", 6), new Probe(log, "right", 7, true));
    EXPECT_THROW(failing->evaluate(state), CannotEvaluateExpression);
    EXPECT_EQ(log, (std::vector<std::string>{"right"}));
}

TEST(ExpressionTest, ProductWrapsAndItsRangeNeverOverflows)
{
    FakeState state;
    // 65536 * 65536 is 2^32, which wraps to 0; apply works on two plain values, and INT_MIN * -1
    // wraps back to INT_MIN.
    EXPECT_EQ(Product(new Constant(65536), new Constant(65536)).evaluate(state), 0);
    EXPECT_EQ(Product(new Constant(INT_MIN), new Constant(-1)).apply(INT_MIN, -1), INT_MIN);

    struct Case {
        int lo1, hi1, lo2, hi2;
        std::pair<int, int> range;
    };
    // Each range is the least and greatest of the four corner products, clamped to int. For -2..3
    // times -4..5 the corners are 8, -10, -12 and 15, giving -12..15. For -1 times INT_MIN..7 the
    // corners are 2^31, above INT_MAX, and -7, giving -7..INT_MAX.
    const Case cases[] = {
        {-2, 3, -4, 5, {-12, 15}},
        {2, 3, 4, 5, {8, 15}},
        {-1, -1, INT_MIN, 7, {-7, INT_MAX}}, // negation of a bound down to INT_MIN
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX, {INT_MIN, INT_MAX}},
        {0, 0, INT_MIN, INT_MAX, {0, 0}},
    };
    // getRange works only on the bounds passed to it, so these operands are never evaluated.
    Product product(new Constant(0), new Constant(0));
    for (const Case& c : cases)
        EXPECT_EQ(product.getRange(c.lo1, c.hi1, c.lo2, c.hi2), c.range) << c.lo1 << " " << c.hi1 << " " << c.lo2;
}

TEST(ExpressionTest, NegationAndLocationTests)
{
    FakeState state;
    EXPECT_EQ(NotExpression(new Constant(7)).evaluate(state), 0);
    EXPECT_EQ(NotExpression(new Constant(0)).evaluate(state), 1);

    ControlState a0(0, nullptr, 0, "a0", false, false);
    ControlState b1(1, nullptr, 1, "b1", false, false);
    ControlState b2(2, nullptr, 2, "b2", false, false);
    // state.locations holds one location per process, in process order; with b2 as process 1's
    // location the test is 1, with b1 it is 0.
    StateExpression atB2(1, 2);
    state.locations = {&a0, &b2};
    EXPECT_EQ(atB2.evaluate(state), 1);
    state.locations = {&a0, &b1};
    EXPECT_EQ(atB2.evaluate(state), 0);
    // Location number 0 of process 0 is not location number 0 of process 1.
    EXPECT_EQ(StateExpression(1, 0).evaluate(state), 0);
}

TEST(ExpressionTest, OperandsAreHeldCounted)
{
    std::vector<std::string> log;
    int destroyed = 0;
    ExpressionHandle shared = new Probe(log, "shared", 1, false, &destroyed);
    {
        ExpressionHandle comma = new CommaExpression(shared, shared);
        ExpressionHandle negation = new NotExpression(comma);
        // Dropping this handle leaves the probe alive through the comma, which the negation keeps
        // alive; both comma operands point at the same probe.
        shared = nullptr;
        EXPECT_EQ(destroyed, 0);
    }
    // Leaving the scope releases the last holders, and the probe is destroyed once even though the
    // comma held it twice.
    EXPECT_EQ(destroyed, 1);
}

class Recorder : public ExpressionVisitor {
public:
    std::vector<std::string> visits;

    void visitProduct(Product*) override { visits.push_back("product"); }
    void visitCommaExpression(CommaExpression*) override { visits.push_back("comma"); }
    void visitConstant(Constant* constant) override { visits.push_back(std::to_string(constant->getValue())); }
    void visitReserved(Expression*) override { visits.push_back("reserved"); }
    void visitStateExpression(StateExpression*) override { visits.push_back("state"); }
    void visitNotExpression(NotExpression*) override { visits.push_back("not"); }
};

TEST(ExpressionTest, VisitorsSeeOperandsFirstAndNeverCompiledCode)
{
    auto program = base::Handle<Program>(new Program(new VariableTable));
    program->append(opcode::PUSH);
    program->append(1);
    program->append(opcode::HALT);
    ExpressionHandle tree = new NotExpression(new CommaExpression(
        new Product(new Constant(1), new StateExpression(0, 0)),
        new CommaExpression(new ProgramExpression(program, 0), new Constant(2))));
    Recorder recorder;
    tree->accept(recorder);
    // Each node is visited after its operands, left before right; the ProgramExpression adds no
    // entry, not even through visitReserved.
    EXPECT_EQ(recorder.visits, (std::vector<std::string>{"1", "state", "product", "2", "comma", "comma", "not"}));

    // The default visits do nothing.
    ExpressionVisitor silent;
    // The default visits must walk the same tree with no effect.
    tree->accept(silent);
}

} // namespace
