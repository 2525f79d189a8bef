/*
 * Compiles whole models through CompiledModel and checks what the builder leaves in the shared
 * tables and in the system: clock, integer and meta rows, channel ids, locations, and transitions
 * with their sets of read, written and reset indices, plus the initial state and updates evaluated
 * on it. Most tests use the one network text, where template P is instantiated twice, so
 * per-instance rows, location ids and reference parameters can be compared between P1 and P2.
 * Later tests cover initialiser faults, arrays of each element kind, functions, template
 * references, progress measures, detection of non-zero clock resets, XML input and the lifetime of
 * cached Constants.
 */
#include "model/compile/CommonBuilder.h"

#include "tests/model/CompiledModel.h"
#include "base/Exceptions.h"
#include "model/property/ClockExpr.h"
#include "model/compile/ConstantCache.h"
#include "model/system/ControlState.h"
#include "model/system/InitialiserSites.h"
#include "model/system/Process.h"
#include "model/property/TCTLExpressions.h"
#include "model/system/Transition.h"
#include "tests/Sanitized.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <set>
#include <string>
#include <vector>

namespace {

// P takes r by reference, k as a constant and v by value; P1 gets k = 2 and P2 gets k = N = 3, so
// q's lower bound differs between them, and P2's r is the cell arr[1].
const char network[] =
    "clock x, y;\n"
    "chan c[2];\n"
    "urgent chan u;\n"
    "broadcast chan bc;\n"
    "int[0, 5] g = 2;\n"
    "const int N = 3;\n"
    "int[0, 10] arr[2];\n"
    "meta int[0, 4] m;\n"
    "process P(int &r, const int k, int v) {\n"
    "  clock z;\n"
    "  int[0, 1] i;\n"
    "  int a[2];\n"
    "  int[k, 10] q;\n"
    "  state A { x <= 5 }, B, C;\n"
    "  commit B;\n"
    "  urgent C;\n"
    "  init A;\n"
    "  trans A -> B { guard x > 1 && i == 0; sync c[i]!; assign z = 0, r = r + 1; },\n"
    "        B -> C { sync u?; assign i = 1, v = k; },\n"
    "        C -> A { sync c[1]?; };\n"
    "}\n"
    "P1 := P(g, 2, 4);\n"
    "P2 := P(arr[1], N, 1);\n"
    "system P1, P2;\n";

// Clock rows by name, in row order.
std::vector<std::string> clockNames()
{
    std::vector<std::string> names;
    for (const ClockInfoEntry& row : ClockInfo::rows())
        names.push_back(row.name);
    return names;
}

// Integer rows as name[min,max], so one comparison checks order and bounds together.
std::vector<std::string> integerNames()
{
    std::vector<std::string> names;
    for (const VariableInfoEntry& row : VariableInfo::integers().rows())
        names.push_back(row.name + "[" + std::to_string(row.min) + "," + std::to_string(row.max) + "]");
    return names;
}

TEST(CommonBuilder, TablesInDeclarationOrder)
{
    CompiledModel model(network);
    ASSERT_TRUE(model.system);
    // Row 0 is the reference clock t(0); global clocks follow in declaration order, then each
    // instance's local clock under its process-qualified name.
    EXPECT_EQ(clockNames(), (std::vector<std::string>{"t(0)", "x", "y", "P1.z", "P2.z"}));
    EXPECT_EQ(model.builder->getClockCount(), 5);
    // Per instance, value parameter v precedes the locals, unbounded ints get -32767 to 32767, and
    // q's lower bound is the instance's k; constant N and reference r get no row, and arrays
    // expand into one row per cell.
    EXPECT_EQ(integerNames(), (std::vector<std::string>{"g[0,5]", "arr[0][0,10]", "arr[1][0,10]", "P1.v[-32767,32767]",
                                                        "P1.i[0,1]", "P1.a[0][-32767,32767]",
                                                        "P1.a[1][-32767,32767]", "P1.q[2,10]", "P2.v[-32767,32767]",
                                                        "P2.i[0,1]", "P2.a[0][-32767,32767]",
                                                        "P2.a[1][-32767,32767]", "P2.q[3,10]"}));
    ASSERT_EQ(VariableInfo::metas().size(), 1);
    EXPECT_EQ(VariableInfo::metas().getName(0), "m");
    ASSERT_EQ(ChannelInfo::size(), 4);
    struct Channel {
        const char* name;
        bool urgent;
        bool broadcast;
    };
    const Channel channels[] = {{"c[0]", false, false}, {"c[1]", false, false}, {"u", true, false}, {"bc", false, true}};
    // Channel ids start at 1, with c expanded into c[0] and c[1] ahead of u and bc.
    for (int id = 1; id <= 4; ++id) {
        EXPECT_EQ(ChannelInfo::byId(id).name, channels[id - 1].name);
        EXPECT_EQ(ChannelInfo::byId(id).urgent, channels[id - 1].urgent);
        EXPECT_EQ(ChannelInfo::byId(id).broadcast, channels[id - 1].broadcast);
    }
}

TEST(CommonBuilder, LocationsAndEdges)
{
    CompiledModel model(network);
    ASSERT_TRUE(model.system);
    EXPECT_EQ(model.system->getProcessCount(), 2);
    EXPECT_EQ(model.system->getLocations().size(), 6);
    for (int p = 0; p < 2; ++p) {
        Process& process = model.process(p);
        EXPECT_EQ(process.getName(), p == 0 ? "P1" : "P2");
        EXPECT_EQ(process.getIndex(), p);
        ASSERT_EQ(process.getLocationCount(), 3);
        EXPECT_EQ(process.getInitialLocation(), process.getLocation(0));
        const char* names[] = {"A", "B", "C"};
        for (int l = 0; l < 3; ++l) {
            ControlState* location = process.getLocation(l);
            EXPECT_EQ(location->getName(), names[l]);
            // Location ids run across processes, three per process, so P2's A is 3.
            EXPECT_EQ(location->getId(), 3 * p + l);
            EXPECT_EQ(location->isCommitted(), l == 1);
            EXPECT_EQ(location->isUrgent(), l == 2);
            EXPECT_EQ(location->hasTrivialInvariant(), l != 0);
        }
        EXPECT_EQ(process.getLocation(0)->getInvariantText(), "x <= 5");
        ASSERT_EQ(process.getTransitions().size(), 3u);
    }

    Transition& first = model.edge(0, 0);
    EXPECT_EQ(first.getSource(), model.process(0).getLocation(0));
    EXPECT_EQ(first.getTarget(), model.process(0).getLocation(1));
    EXPECT_EQ(first.getGuardText(), "x > 1 && i == 0");
    EXPECT_EQ(first.getSynchronisationText(), "c[i]!");
    EXPECT_EQ(first.getAssignmentText(), "z := 0, r := r + 1");
    EXPECT_FALSE(first.hasTrivialClockGuard());
    EXPECT_FALSE(first.hasConstantDataGuard());
    EXPECT_FALSE(first.hasConstantSynchronisation());
    // c[i] with i in 0 to 1 may be channel 1 or 2, positive for sending; reset clock 3 is P1.z,
    // after t(0), x and y.
    EXPECT_EQ(first.getChannelValues(), (std::set<int>{1, 2}));
    EXPECT_EQ(first.getResetClocks(), (std::set<int>{3}));
    // Read: i (guard, index), g through the reference; written: g.
    EXPECT_EQ(first.getReadVariables(), (std::set<int>{0, 4}));
    // Rows used here: g is 0 and P1.i is 4, after arr[0], arr[1] and P1.v.
    EXPECT_EQ(first.getWrittenVariables(), (std::set<int>{0}));
    EXPECT_EQ(model.edge(1, 0).getWrittenVariables(), (std::set<int>{2})); // arr[1] for P2

    // A channel fixed statically is a constant; receiving negates it.
    Transition& second = model.edge(0, 1);
    EXPECT_TRUE(second.hasConstantSynchronisation());
    // u has id 3 and is received, giving -3; the third edge receives on c[1], id 2, giving -2.
    EXPECT_EQ(second.getConstantSynchronisation(), -3);
    EXPECT_EQ(second.getChannelValues(), (std::set<int>{-3}));
    EXPECT_TRUE(second.hasTrivialClockGuard());
    // B -> C has no guard, so both guard checks hold; its writes are P1.v, row 3, and P1.i, row 4.
    EXPECT_TRUE(second.hasConstantDataGuard());
    // A value parameter is a variable of its process: its write is seen.
    EXPECT_EQ(second.getWrittenVariables(), (std::set<int>{3, 4}));
    EXPECT_EQ(model.edge(0, 2).getConstantSynchronisation(), -2);

    // No synchronisation, guard or update.
    CompiledModel plain("process P() { state A; init A; trans A -> A { }; }\nsystem P;");
    ASSERT_TRUE(plain.system);
    // A tau edge synchronises on the constant 0, the same object the constant cache hands out, and
    // its absent guard and update print as 1.
    Transition& idle = plain.edge(0, 0);
    EXPECT_EQ(idle.getSynchronisationText(), "tau");
    EXPECT_TRUE(idle.hasConstantSynchronisation());
    EXPECT_EQ(idle.getConstantSynchronisation(), 0);
    EXPECT_EQ(idle.getSynchronisation(), getConstant(0).get());
    EXPECT_TRUE(idle.getChannelValues().empty());
    EXPECT_EQ(idle.getAssignment(), nullptr);
    EXPECT_EQ(idle.getAssignmentText(), "1");
    EXPECT_EQ(idle.getGuardText(), "1");
    EXPECT_TRUE(idle.hasTrivialClockGuard());
    EXPECT_TRUE(idle.hasConstantDataGuard() && idle.getConstantDataGuard());
}

TEST(CommonBuilder, InitialStateAndUpdates)
{
    CompiledModel model(network);
    ASSERT_TRUE(model.system);
    model.system->analyseProcesses();
    GlobalState& state = model.initial();
    struct Value {
        const char* name;
        int value;
    };
    // Uninitialised bounded ints start at their lower bound (q at k, so 2 and 3), unbounded ints
    // and array cells at 0, and value parameters at their arguments.
    for (const Value& expected : std::vector<Value>{{"g", 2}, {"arr[1]", 0}, {"P1.v", 4}, {"P2.v", 1}, {"P1.q", 2},
                                                    {"P2.q", 3}, {"P1.a[1]", 0}})
        EXPECT_EQ(model.integer(expected.name), expected.value) << expected.name;
    // Clocks start at 0, so A's invariant x <= 5 holds.
    EXPECT_TRUE(model.system->applyInvariants(&state));

    Transition& first = model.edge(0, 0);
    // With i = 0, c[i] is c[0], id 1; after B -> C sets i to 1 the guard i == 0 fails and the
    // channel becomes id 2.
    EXPECT_EQ(first.evaluateSynchronisation(state), 1);
    EXPECT_TRUE(first.evaluateDataGuard(state));
    // For P1, r is g, so r = r + 1 takes g from 2 to 3; P2's copy of the edge takes arr[1] from 0
    // to 1.
    first.applyAssignment(state);
    EXPECT_EQ(model.integer("g"), 3);
    model.edge(1, 0).applyAssignment(state);
    EXPECT_EQ(model.integer("arr[1]"), 1);
    // v = k writes P1's constant 2 into its own v.
    model.edge(0, 1).applyAssignment(state);
    EXPECT_EQ(model.integer("P1.i"), 1);
    EXPECT_EQ(model.integer("P1.v"), 2);
    EXPECT_FALSE(first.evaluateDataGuard(state));
    EXPECT_EQ(first.evaluateSynchronisation(state), 2);
    // g = 5 at most: the fourth increment fails.
    first.applyAssignment(state);
    first.applyAssignment(state);
    // From 5, the next step would give 6, outside g's range, so the update throws instead of
    // storing.
    EXPECT_THROW(first.applyAssignment(state), CannotEvaluateExpression);
}

// A fault of the initialiser comes at the initialiser that raised it (w's:
// v holds 5), each time the initial state is asked for: locating it leaves
// the code as it was.
TEST(CommonBuilder, InitialiserFaultsComeWithTheirOrigin)
{
    CompiledModel model("int[0, 3] u = 3;\nint f() { return u + 2; }\nint[0, 5] v = f();\nint[0, 3] w = f();\n"
                        "process P() { state A; init A; }\nsystem P;\n");
    ASSERT_TRUE(model.system);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            model.initial();
            // Reached only if initial() returns normally; an exception of another type escapes and
            // fails the test.
            ADD_FAILURE() << "no fault";
        } catch (const InitialiserFault& fault) {
            EXPECT_STREQ(fault.what(), "Assignment to variable w at line 4 is out of range");
            EXPECT_EQ(fault.origin().path, "/nta/declaration");
            const VEKT::position_t& at = fault.origin().position;
            EXPECT_EQ(std::vector<int>({at.first_line, at.first_column, at.last_line, at.last_column}),
                      std::vector<int>({4, 15, 4, 18}));
        }
    }
}

// Arrays of every element kind: integer and boolean cells are one run of
// rows each, named, bounded, initialised and addressed as single rows are.
TEST(CommonBuilder, ArraysOfEveryElementKind)
{
    CompiledModel model("int a[3];\n"
                        "int[1, 5] b[2];\n"
                        "bool c[2] = {true, false};\n"
                        "int d[2][2] = {{1, 2}, {3, 4}};\n"
                        "struct { int[0, 9] f[2]; bool g; } r[2];\n"
                        "meta int[0, 3] m[2];\n"
                        "const int k[2] = {7, 8};\n"
                        "int i = k[1];\n"
                        "process P() {\n"
                        "  int[2, 4] q[2];\n"
                        "  state s; init s;\n"
                        "  trans s -> s { guard a[2] == 0 && b[1] == 1; assign a[i - 6] = b[0] + 3, d[1][0] = 9; };\n"
                        "}\n"
                        "system P;\n");
    ASSERT_TRUE(model.system);
    // Bool cells get the range 0 to 1, struct fields flatten in field order within each element,
    // meta m goes to the meta table and constant k takes no row; P's local array follows the
    // globals.
    EXPECT_EQ(integerNames(),
              (std::vector<std::string>{"a[0][-32767,32767]", "a[1][-32767,32767]", "a[2][-32767,32767]", "b[0][1,5]",
                                        "b[1][1,5]", "c[0][0,1]", "c[1][0,1]", "d[0][0][-32767,32767]",
                                        "d[0][1][-32767,32767]", "d[1][0][-32767,32767]", "d[1][1][-32767,32767]",
                                        "r[0].f[0][0,9]", "r[0].f[1][0,9]", "r[0].g[0,1]", "r[1].f[0][0,9]",
                                        "r[1].f[1][0,9]", "r[1].g[0,1]", "i[-32767,32767]", "P.q[0][2,4]",
                                        "P.q[1][2,4]"}));
    ASSERT_EQ(VariableInfo::metas().size(), 2);
    EXPECT_EQ(VariableInfo::metas().getName(1), "m[1]");

    model.initial();
    struct Value {
        const char* name;
        int value;
    };
    // b and P.q start at their lower bounds 1 and 2, c and d take their initialisers, and i takes
    // k[1] = 8.
    const std::vector<Value> initial{{"a[2]", 0}, {"b[0]", 1}, {"b[1]", 1}, {"c[0]", 1}, {"c[1]", 0},
                                     {"d[0][1]", 2}, {"d[1][0]", 3}, {"r[1].f[1]", 0}, {"i", 8}, {"P.q[1]", 2}};
    for (const Value& expected : initial)
        EXPECT_EQ(model.integer(expected.name), expected.value) << expected.name;

    Transition& edge = model.edge(0, 0);
    // a[2] is 0 and b[1] is 1, so the guard holds; the update writes a[i - 6], that is a[2], with
    // b[0] + 3 = 4, after which the guard fails.
    EXPECT_TRUE(edge.evaluateDataGuard(*model.state));
    edge.applyAssignment(*model.state);
    EXPECT_EQ(model.integer("a[2]"), 4);
    EXPECT_EQ(model.integer("d[1][0]"), 9);
    EXPECT_FALSE(edge.evaluateDataGuard(*model.state));
}

// The function cases through a whole model: locals, arrays without an
// initialiser, constant parameters without a range, nested calls.
TEST(CommonBuilder, FunctionsOfProcessesAndGlobals)
{
    CompiledModel model("int[0, 100] r;\n"
                        "int f(int a, int b) { return a - b; }\n"
                        "process T(const int N) {\n"
                        "  int[N, 10] q;\n"
                        "  int a[2];\n"
                        "  int h(const int n) { int t[2]; t[1] = n + q; return t[0] + t[1]; }\n"
                        "  int g(int p) { if (p > N) return 1; }\n"
                        "  state A; init A;\n"
                        "  trans A -> A { assign r = f(10, f(3, 1)) + h(2) * 10 + g(0) * 50; };\n"
                        "}\n"
                        "P := T(4);\n"
                        "system P;\n");
    ASSERT_TRUE(model.system);
    GlobalState& state = model.initial();
    // q starts at its lower bound N = 4.
    EXPECT_EQ(model.integer("P.q"), 4);
    model.edge(0, 0).applyAssignment(state);
    // f(10, f(3, 1)) = 10 - 2 = 8; h(2) is t[0] + t[1] = 0 + (2 + 4) = 6, times 10; g(0) adds
    // nothing, since 0 > 4 fails.
    EXPECT_EQ(model.integer("r"), 8 + 60);
}

TEST(CommonBuilder, ReferenceParametersOfTemplates)
{
    CompiledModel model("int g;\n"
                        "process T(int &r, const int &c) { state A; init A; }\n"
                        "P := T(g, 7);\n"
                        "system P;\n");
    ASSERT_TRUE(model.system);
    // Search the table by name for the instance P and the global g.
    const VariableTable& table = *model.builder->getVariableTable();
    Variable* process = nullptr;
    Variable* global = nullptr;
    for (int k = 0; k < table.size(); ++k) {
        if (table[k]->getName() == "P")
            process = table[k];
        if (table[k]->getName() == "g")
            global = table[k];
    }
    ASSERT_TRUE(process && global);
    // P's first child stands for r: a Constant holding the table index of g, the entry it refers
    // to.
    auto* reference = static_cast<ConstantVariable*>(process->getChild(0));
    ASSERT_EQ(reference->getKind(), Variable::Kind::Constant);
    EXPECT_EQ(reference->getConstantValue(), global->getTableIndex());
    // c is bound to the literal 7, which has no entry, so the builder adds an unparented Constant
    // 7 and c holds that Constant's table index.
    auto* constant = static_cast<ConstantVariable*>(process->getChild(1));
    Variable* fresh = table[constant->getConstantValue()];
    ASSERT_EQ(fresh->getKind(), Variable::Kind::Constant);
    EXPECT_EQ(fresh->getParent(), nullptr);
    EXPECT_EQ(static_cast<ConstantVariable*>(fresh)->getConstantValue(), 7);
}

TEST(CommonBuilder, ProgressMeasuresAndUpdateExpressions)
{
    CompiledModel model("int[0, 9] i;\nprocess P() { state A; init A; }\nsystem P;\n"
                        "progress { i; i > 2 : i + 1; }");
    ASSERT_TRUE(model.system);
    // Each measure pairs an optional guard with an expression: the measure i has no guard, while i
    // > 2 : i + 1 has one.
    const auto& measures = model.system->getProgressMeasures();
    ASSERT_EQ(measures.size(), 2u);
    EXPECT_FALSE(measures[0].first);
    ASSERT_TRUE(measures[1].first);
    GlobalState& state = model.initial();
    // Slot 0 is i, the only integer row; with i = 4 the guard gives 1 and the second expression 5.
    state.getVariables()[0] = 4;
    EXPECT_EQ(measures[0].second->evaluate(state), 4);
    EXPECT_EQ(measures[1].first->evaluate(state), 1);
    EXPECT_EQ(measures[1].second->evaluate(state), 5);
}

TEST(CommonBuilder, NonZeroClockResets)
{
    struct Case {
        const char* update;
        bool nonZero;
    };
    // Only updates an edge runs count, with the functions they call: five() and outer() are
    // defined in every model yet matter only when called. Assigning a clock anything but the
    // literal 0 counts, even i - i, which is always 0, while count() resetting x to 0 inside an
    // integer assignment does not.
    for (const Case& test : std::vector<Case>{
             {"x = 0", false},
             {"x = 0, i = 5", false},
             {"x = 3", true},
             {"x = p", true}, // p ranges over [0, 1]
             {"x = i - i", true},
             {"zero()", false},
             {"five()", true},
             {"outer()", true}, // through a second call
             {"i = count()", false},
         }) {
        CompiledModel model(std::string("clock x; int[0, 9] i;\n"
                                        "void zero() { x = 0; }\n"
                                        "void five() { if (i > 2) { x = 5; } }\n"
                                        "void outer() { zero(); five(); }\n"
                                        "int count() { x = 0; return 1; }\n"
                                        "process T(int[0, 1] p) { state A; init A; trans A -> A { assign ")
                            + test.update + "; }; }\nP := T(0);\nsystem P;");
        // Each case compiles its own model; a missing builder ends the whole test at that case.
        ASSERT_TRUE(model.builder) << test.update;
        EXPECT_EQ(model.builder->hasNonZeroClockReset(), test.nonZero) << test.update;
    }
}

TEST(CommonBuilder, TextAndXMLModelsCompileAlike)
{
    // The model is given as XML with the second argument set; labels carry escaped < and >, and
    // urgency is an element.
    CompiledModel xml("<nta><declaration>clock x; int i;</declaration>"
                      "<template><name>P</name>"
                      "<location id=\"a\"><name>A</name><label kind=\"invariant\">x &lt;= 5</label></location>"
                      "<location id=\"b\"><name>B</name><urgent/></location><init ref=\"a\"/>"
                      "<transition><source ref=\"a\"/><target ref=\"b\"/>"
                      "<label kind=\"guard\">x &gt; 1</label><label kind=\"assignment\">x = 0, i = i + 1</label>"
                      "</transition></template><system>system P;</system></nta>",
                      true);
    ASSERT_TRUE(xml.system);
    // Declarations from the XML fill the clock table as text does, after t(0).
    EXPECT_EQ(clockNames(), (std::vector<std::string>{"t(0)", "x"}));
    EXPECT_TRUE(xml.process(0).getLocation(1)->isUrgent());
    EXPECT_EQ(xml.edge(0, 0).getAssignmentText(), "x := 0, i := i + 1");
    GlobalState& state = xml.initial();
    xml.edge(0, 0).applyAssignment(state);
    // i starts at 0, so one update leaves 1.
    EXPECT_EQ(xml.integer("i"), 1);
}

// A model whose one process sends on c[first] to c[first + count - 1], one
// edge each: its synchronisations are the Constants first + 1 to first +
// count.
std::string sendingModel(int first, int count)
{
    // Edges are joined by commas, the first without one.
    std::string edges;
    for (int k = first; k < first + count; ++k)
        edges += std::string(k == first ? "" : ",\n") + "A -> A { sync c[" + std::to_string(k) + "]!; }";
    // c is sized first + count so every index used is declared.
    return "chan c[" + std::to_string(first + count) + "];\nprocess P() { state A; init A; trans " + edges
           + "; }\nsystem P;";
}

// The Constants made for a model leave with it; one held elsewhere stays.
TEST(CommonBuilder, ConstantsOfAModelThatIsGoneAreDropped)
{
    if (testing_build::sanitized)
        GTEST_SKIP() << "AddressSanitizer's allocator keeps its own account";
    // Bytes in use in the malloc arena plus bytes in mmapped blocks, together the heap the process
    // holds.
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    // A handle kept outside any model keeps Constant 1000003 alive throughout.
    const base::Handle<Constant> held = getConstant(1000003);
    {
        // Building and dropping a model before the baseline puts into it whatever compiling keeps
        // beyond a model, so the comparison sees only what the second model leaves.
        CompiledModel first(sendingModel(0, 2000));
        ASSERT_TRUE(first.system);
    }
    const size_t before = heapInUse();
    {
        // The second model makes Constants 2001 to 4000; its last edge synchronises on the cached
        // 4000.
        CompiledModel second(sendingModel(2000, 2000));
        ASSERT_TRUE(second.system);
        EXPECT_EQ(second.edge(0, 1999).getSynchronisation(), getConstant(4000).get());
    }
    // Once the second model is gone, heap in use may exceed the baseline by at most 16 << 10 =
    // 16384 bytes.
    EXPECT_LT(heapInUse(), before + (16 << 10));
    // The held Constant survives both models: the cache still returns the same object.
    EXPECT_EQ(getConstant(1000003).get(), held.get());
}

} // namespace
