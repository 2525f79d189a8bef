// Records as values (comparison, function results) and the values a bool
// receives, run through compiled code.
#include "model/compile/CommonBuilder.h"

#include "tests/model/CompiledDeclarations.h"
#include "tests/model/CompiledModel.h"
#include "model/property/TCTLExpression.h"
#include "model/system/Transition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row: the text given to run and the value it must return.
struct Run {
    const char* text;
    int result;
};

// Runs the rows in order on one model: a row may set what the next reads.
void runInOrder(CompiledDeclarations& model, const std::vector<Run>& rows)
{
    // EXPECT rather than ASSERT, so a failing row still lets later rows run on whatever it left.
    for (const Run& row : rows)
        EXPECT_EQ(model.run(row.text), row.result) << row.text;
}

TEST(RecordCode, ComparisonsGoLeafByLeafThroughNestedRecordsAndArrays)
{
    // i is limited to [0, 1] so pair[i] and pair[1 - i] stay in bounds. N nests an R and an array,
    // so equality has to descend through both. same takes records by value, differ by const
    // reference.
    CompiledDeclarations model("typedef struct { int[0, 9] f; bool g; } R;\n"
                               "typedef struct { int[0, 9] k; R inner; int[0, 9] list[2]; } N;\n"
                               "int[0, 1] i;\n"
                               "R r, s;\n"
                               "N m, n;\n"
                               "R pair[2];\n"
                               "bool same(R a, R b) { return a == b; }\n"
                               "bool differ(const R &a, const R &b) { return a != b; }\n"
                               "int count(N &a, N &b) { int c = 0; if (a == b) c++; if (a.inner != b.inner) c += 2;"
                               " return c; }\n");
    // All records start equal. After m.inner.g = 1, count(m, n) finds m != n but adds 2 for the
    // differing inner records. Once n.inner.g matches and only the lists differ, it gives 0; once
    // n.list[1] matches too, it gives 1. With i = 1, pair[i] is the changed pair[1], so pair[i] ==
    // pair[1 - i] is 0.
    runInOrder(model, {
                          {"r == s", 1},
                          {"r != s", 0},
                          {"r.f = 1; r == s", 0},
                          {"r != s", 1},
                          {"s.f = 1; r == s", 1},
                          {"s.g = 1; r == s", 0}, // the last field counts too
                          {"same(r, s)", 0},
                          {"differ(r, s)", 1},
                          {"r.g = 1; same(r, s)", 1},
                          {"differ(r, s)", 0},
                          {"(r.f == 1 ? r : s) == s", 1},
                          {"m == n", 1},
                          {"m.inner.g = 1; m == n", 0},
                          {"m.inner == n.inner", 0},
                          {"count(m, n)", 2},
                          {"n.inner.g = 1; m == n", 1},
                          {"m.list[1] = 3; m == n", 0},
                          {"m != n", 1},
                          {"count(m, n)", 0},
                          {"n.list[1] = 3; count(m, n)", 1},
                          {"pair[0] == pair[1]", 1},
                          {"pair[1].f = 2; pair[0] != pair[1]", 1},
                          {"i = 1; pair[i] == pair[1 - i]", 0},
                          {"pair[i] == pair[1]", 1}, // the index is read when the comparison runs
                      });
}

TEST(RecordCode, EveryCallSiteHoldsItsOwnResult)
{
    // make returns a local record built by an initialiser, echo returns its reference argument,
    // and pick returns another call's result. none returns nothing, and plain returns 5 from a
    // record-typed function.
    CompiledDeclarations model("typedef struct { int[0, 9] p; int[0, 9] q; } R;\n"
                               "R r;\n"
                               "R make(int[0, 9] n) { R w = { n, 4 }; return w; }\n"
                               "R echo(const R &v) { return v; }\n"
                               "R pick(bool b) { if (b) return make(1); return make(2); }\n"
                               "R none() { }\n"
                               "R plain() { return 5; }\n"
                               "int first(R v) { return v.p; }\n"
                               "int both(R a, R b) { return a.p * 10 + b.p; }\n"
                               "int viaLocal() { R w = make(6); return w.q + w.p; }\n"
                               "bool sameMade(int[0, 9] a, int[0, 9] b) { return make(a) == make(b); }\n");
    // make(1) == make(2) gives 0 only while the two calls keep separate results. both(make(1),
    // make(2)) is 1 * 10 + 2 = 12 and viaLocal is 4 + 6 = 10. pick(true).p * 10 + pick(false).p is
    // 1 * 10 + 2 = 12. none().q reads 0 from a result nothing wrote.
    runInOrder(model, {
                          {"make(3).p", 3},
                          {"make(3).q", 4},
                          {"r = make(5); r.p", 5},
                          {"r.q", 4},
                          {"make(1) == make(2)", 0},
                          {"make(2) == make(2)", 1},
                          {"make(1) != make(2)", 1},
                          {"make(1) == r", 0},
                          {"make(5) == r", 1},
                          {"first(make(7))", 7},
                          {"first(make(2)) + first(make(3))", 5},
                          {"both(make(1), make(2))", 12}, // arguments after a call go through storage first
                          {"viaLocal()", 10},
                          {"echo(r).p", 5},
                          {"echo(make(8)).p", 8},
                          {"pick(true).p * 10 + pick(false).p", 12},
                          {"sameMade(1, 1)", 1},
                          {"sameMade(1, 2)", 0},
                          {"none().q", 0},
                          {"plain().p", 0}, // a plain value leaves the result as it was
                      });
}

TEST(BoolCode, ReturnsAndValueParametersGiveZeroOrOne)
{
    // five and none return ints from bool functions, held returns a bool parameter as an int, and
    // local stores 5 and 3 into bools. plain is an int function for contrast.
    CompiledDeclarations model("int[0, 9] n = 7;\n"
                               "bool five() { return 5; }\n"
                               "bool none() { return 0; }\n"
                               "bool pass(bool b) { return b; }\n"
                               "int held(bool b) { return b; }\n"
                               "int local() { bool b = 5; bool c[2] = { 0, 3 }; return b + c[1] * 10; }\n"
                               "int two(bool a, bool b) { return a * 10 + b; }\n"
                               "int plain() { return 5; }\n");
    model.set("n", 7);
    // held(-3) is 1 because any non-zero value is true. In two(held(4) + 1, n), held(4) + 1 is 2
    // and n is 7, both passed as 1, giving 1 * 10 + 1 = 11. two(7, held(0) + 2) passes 7 and 2,
    // also 11. local() returns 1 + 1 * 10 = 11.
    runInOrder(model, {
                          {"five()", 1},
                          {"five() == true", 1},
                          {"none()", 0},
                          {"held(5)", 1},
                          {"held(-3)", 1},
                          {"held(0)", 0},
                          {"held(n)", 1}, // a variable given by value
                          {"pass(2) == true", 1},
                          {"two(held(4) + 1, n)", 11},
                          {"two(7, held(0) + 2)", 11},
                          {"local()", 11},
                          {"plain()", 5}, // an int result stays as it is
                      });
}

// Every assignment operator stores the truth of its value into a bool:
// a variable, an array element, a record field, a reference parameter and
// a local, in expressions and in function bodies. Each row starts from the
// values the row before left.
TEST(BoolCode, CompoundAssignmentsStoreZeroOrOne)
{
    // add and sub write through a reference bound to a bool. local and twice write to a bool
    // local, local starting it at 1.
    CompiledDeclarations model("typedef struct { int[0, 9] f; bool g; } R;\n"
                               "bool c;\n"
                               "bool a[2];\n"
                               "R r;\n"
                               "int[0, 1] i;\n"
                               "void add(bool &b, int n) { b += n; }\n"
                               "void sub(bool &b, int n) { b -= n; }\n"
                               "int local(int n) { bool b = 1; b -= n; return b; }\n"
                               "int twice() { bool b; b += 2; b += 2; return b; }\n");
    // c |= 6 gives 6, stored as 1. c <<= 4 on 1 gives 16, stored as 1, and c >>= 1 then gives 0. c
    // += 1; c /= 3 is 1 / 3 = 0. In (c += 2) + (c += 2) each side yields the stored 1, not 3, so
    // the sum is 2. a[i] -= 3 with i = 1 is 1 - 3 = -2, stored as 1. add(a[0], -8) gives 0 - 8,
    // also stored as 1. twice stores 1 after each += 2.
    runInOrder(model, {
                          {"c += 4", 1},
                          {"c", 1},
                          {"c -= 5", 1}, // 1 - 5 is -4: true
                          {"c -= 1", 0},
                          {"c -= 1", 1}, // 0 - 1 is -1
                          {"c += -1", 0},
                          {"c = c + 4", 1},
                          {"c *= 7", 1},
                          {"c *= 0", 0},
                          {"c |= 6", 1},
                          {"c ^= 3", 1}, // 1 ^ 3 is 2
                          {"c ^= 1", 0},
                          {"c += 1; c <<= 4", 1},
                          {"c >>= 1", 0},
                          {"c += 3; c &= 2", 0}, // 1 & 2 is 0
                          {"c += 1; c /= 3", 0},
                          {"c += 1; c %= 2", 1},
                          {"c += 2147483647", 1}, // wraps to INT_MIN: true
                          {"c -= -2147483647 - 1", 1}, // 1 - INT_MIN wraps to INT_MIN + 1
                          {"(c += 2) + (c += 2)", 2},
                          {"a[1] += 9", 1},
                          {"a[0] + a[1] * 10", 10},
                          {"i = 1; a[i] -= 3", 1},
                          {"a[i] -= 1", 0},
                          {"r.g += 5", 1},
                          {"r.g -= 2", 1},
                          {"r.g -= 1", 0},
                          {"r.f + r.g", 0},
                          {"c = 0; add(c, 4); c", 1},
                          {"sub(c, 5); c", 1},
                          {"sub(c, 1); c", 0},
                          {"add(a[0], -8); a[0]", 1},
                          {"add(r.g, 3); r.g", 1},
                          {"local(5)", 1},
                          {"local(1)", 0},
                          {"twice()", 1},
                      });
}

TEST(BoolCode, InitialisersGiveZeroOrOne)
{
    CompiledDeclarations model("typedef struct { int[0, 9] f; bool g; } R;\n"
                               "bool b = 5;\n"
                               "const bool c = 5;\n"
                               "bool a[2] = { 5, 0 };\n"
                               "bool grid[2][2] = { { 2, 0 }, { 0, -1 } };\n"
                               "R r = { 7, 9 };\n"
                               "R list[2] = { { 1, 0 }, { 2, 4 } };\n");
    // The initialiser is built for the global frame and evaluated into the model's state before
    // the values are read.
    model.compiler->buildInitialiser(model.system.getGlobals().frame)->evaluate(model.state);
    struct Value {
        const char* name;
        int value;
    };
    // grid[1][1] = -1 is stored as 1 and r's 9 as r.g = 1, while the int field r.f keeps 7.
    for (const Value& test : std::vector<Value>{{"b", 1},
                                                {"c", 1},
                                                {"a[0]", 1},
                                                {"a[1]", 0},
                                                {"grid[0][0]", 1},
                                                {"grid[1][1]", 1},
                                                {"grid[1][0]", 0},
                                                {"r.f", 7},
                                                {"r.g", 1},
                                                {"list[0].g", 0},
                                                {"list[1].g", 1},
                                                {"list[1].f", 2}})
        EXPECT_EQ(model.value(test.name), test.value) << test.name;
}

// Through a whole model: template parameters, a process's records, a
// reference parameter of the template, and properties naming them.
TEST(RecordAndBoolCode, TemplatesAndProperties)
{
    // seen sums four comparisons weighted 1, 2, 4 and 8, so its value shows which hold: own
    // against the referenced g, the bool parameters b and c, and the two records of the local type
    // L.
    CompiledModel model("typedef struct { int[0, 9] f; int[0, 9] a[2]; } R;\n"
                        "R g = { 1, { 2, 3 } };\n"
                        "int[0, 15] seen;\n"
                        "process T(bool b, const bool c, R &ref) {\n"
                        "  typedef struct { int[0, 9] v[3]; } L;\n"
                        "  R own = { 1, { 2, 3 } };\n"
                        "  L l1, l2;\n"
                        "  state A; init A;\n"
                        "  trans A -> A { assign seen = (own == ref) + (b == true) * 2 + (c == true) * 4"
                        " + (l1 == l2) * 8; },\n"
                        "    A -> A { assign own.a[1] = 4, l1.v[2] = 1; };\n"
                        "}\n"
                        "P := T(5, 7, g);\n"
                        "system P;\n");
    ASSERT_TRUE(model.system);
    GlobalState& state = model.initial();
    // P.b is 1, the truth of the 5 it was instantiated with.
    EXPECT_EQ(model.integer("P.b"), 1);
    // At first own equals g, 5 and 7 are true and l1 equals l2, so seen is 1 + 2 + 4 + 8 = 15. The
    // second edge sets own.a[1] to 4 and l1.v[2] to 1, breaking both record equalities, so seen
    // becomes 0 + 2 + 4 + 0 = 6.
    model.edge(0, 0).applyAssignment(state);
    EXPECT_EQ(model.integer("seen"), 15);
    model.edge(0, 1).applyAssignment(state);
    model.edge(0, 0).applyAssignment(state);
    EXPECT_EQ(model.integer("seen"), 6);

    struct Property {
        const char* text;
        bool holds;
    };
    // After the second edge own differs from g only in a[1], so comparing a[0] and f still holds;
    // P.ref names g itself.
    for (const Property& test : std::vector<Property>{{"P.own == g", false},
                                                      {"P.own != g", true},
                                                      {"P.own.a[0] == g.a[0] && P.own.f == g.f", true},
                                                      {"P.l1 == P.l2", false},
                                                      {"P.l1 != P.l2", true},
                                                      {"P.ref == g", true}}) {
        TCTLExpressionHandle property = model.builder->compileProperty(model.parse(test.text));
        EXPECT_EQ(property->evaluate(state), test.holds) << test.text;
    }
}

} // namespace
