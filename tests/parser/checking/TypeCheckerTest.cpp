/*
 * Tests the type checker on whole models and on single expressions written in the model text
 * syntax. CheckedModel parses a model with parseKPLBuffer through a SystemBuilder into a
 * TimedAutomataSystem. Only when that parse reported no error does it visit the system with a
 * TypeChecker that records into the same ErrorCollector. ExpressionChecker instead parses
 * declarations once and then types one expression at a time against them. Findings pair each
 * recorded message with the source text its position covers, so expectations read as message and
 * snippet, and several tests also compare each record's xpath.
 */
#include "parser/checking/TypeChecker.h"

#include "parser/checking/Interpreter.h"
#include "parser/reading/Parser.h"
#include "parser/building/SystemBuilder.h"
#include "parser/reading/TextParser.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace VEKT;

namespace {

// One finding: the message and the model text at its position.
struct Finding {
    std::string message;
    // Holds the source text the record's position covers, or an empty string when the position is
    // unset or covers nothing.
    std::string text;

    // Equality over both fields lets EXPECT_EQ compare whole vectors of findings, element by
    // element and in order.
    bool operator==(const Finding& other) const
    {
        return message == other.message && text == other.text;
    }
};

// Lets gtest print both fields of each finding when a comparison of finding lists fails.
std::ostream& operator<<(std::ostream& out, const Finding& finding)
{
    return out << "{\"" << finding.message << "\", \"" << finding.text << "\"}";
}

// Reads lines one at a time until it reaches the requested one, counting from 1. For a line below
// 1 the loop never runs and the result is empty.
std::string lineOf(const std::string& text, int line)
{
    std::istringstream in(text);
    std::string current;
    for (int i = 1; i <= line && std::getline(in, current); ++i) {
    }
    return current;
}

// The text a record's position covers, on its first line.
std::string spanText(const std::string& text, const VEKT::error_t& record)
{
    // A record without a position yields no text, so its finding compares by message with an empty
    // snippet.
    if (record.first_line < 1 || record.first_column < 1)
        return "";
    const std::string line = lineOf(text, record.first_line);
    // Columns count from 1 and last_column is one past the span. For "5" in "int[5, 3] x;",
    // first_column 5 and last_column 6 give from 4 and to 5, one character.
    const size_t from = static_cast<size_t>(record.first_column - 1);
    // A span that runs onto later lines is cut at the end of its first line.
    const size_t to = record.last_line == record.first_line ? static_cast<size_t>(record.last_column - 1)
                                                           : line.size();
    // An empty or inverted span, or one that starts at or past the line's end, yields an empty
    // string; substr is never given a start beyond the line.
    return from < line.size() && to > from ? line.substr(from, to - from) : "";
}

// Keeps the records' order, which every comparison of whole finding lists depends on.
std::vector<Finding> findings(const std::string& text, const std::vector<VEKT::error_t>& records)
{
    std::vector<Finding> result;
    for (const VEKT::error_t& record : records)
        result.push_back({record.message, spanText(text, record)});
    return result;
}

// Reads a whole model in the new syntax and type-checks it.
class CheckedModel {
public:
    // Parses the text as a whole model (PART_MODEL). A test's errors are therefore either parse
    // errors or checker findings, never both.
    explicit CheckedModel(const std::string& model) : text(model)
    {
        {
            // The inner block ends the builder's lifetime before the parse result is inspected and
            // the system is checked.
            SystemBuilder builder(&system);
            parseKPLBuffer(text.c_str(), &builder, &errors, true, PART_MODEL);
        }
        // Only a model that parsed without error reaches the checker, so every test first asserts
        // parsed.
        parsed = !errors.hasErrors();
        if (parsed) {
            TypeChecker checker(&system, &errors);
            // The checker visits the whole system through accept and appends its findings and
            // warnings to errors.
            system.accept(checker);
        }
    }

    // Both lists keep the order in which the parser and checker recorded them.
    std::vector<Finding> errorList() const { return findings(text, errors.getErrors()); }
    std::vector<Finding> warningList() const { return findings(text, errors.getWarnings()); }

    // The model text is kept so that findings can recover their snippets from record positions.
    std::string text;
    TimedAutomataSystem system;
    ErrorCollector errors;
    // Stays false when parsing reported errors, in which case the checker never ran.
    bool parsed = false;
};

// A model fragment and the exact ordered findings it must produce; an empty list means the checker
// must accept it.
struct ModelCase {
    const char* model;
    std::vector<Finding> errors;
};

void expectFindings(const ModelCase& test)
{
    CheckedModel checked(test.model);
    // The streamed message reads the first error only when the assertion fails, and that happens
    // exactly when an error exists. ASSERT returns only from this helper, so the calling loop goes
    // on with the next case.
    ASSERT_TRUE(checked.parsed) << test.model << "\n" << checked.errors.getErrors()[0].toString();
    EXPECT_EQ(checked.errorList(), test.errors) << test.model;
}

// A minimal template and system line around `declarations`.
std::string withProcess(const std::string& declarations)
{
    // Appends a template P with one initial state and a system line that instantiates it, so bare
    // declarations form a complete model.
    return declarations + "\nprocess P() { state s; init s; }\nsystem P;";
}

TEST(TypeCheckerDeclarations, RangesSizesAndInitialisers)
{
    // Each fragment is wrapped by withProcess. An invalid range is reported once per bound, at "5"
    // and at "3". A struct initialiser with a repeated or unknown field additionally reports the
    // whole initialiser as incomplete. An initialiser that calls a function with a side effect is
    // refused, while f() / 1 with a pure f is accepted. A reversed designated initialiser such as
    // { y: 2, x: 1 } passes.
    const ModelCase cases[] = {
        {"int[5, 3] x;", {{"Invalid integer range", "5"}, {"Invalid integer range", "3"}}},
        {"int a[0];", {{"Invalid array size", "0"}}},
        {"int x; int a[x];", {{"Constant expression expected", "x"}}},
        {"clock c; int[0, c] x;", {{"Integer expression expected", "c"}}},
        {"const int N = 3; int a[N] = { 1, 2, 3 }; int[0, N] y = N; bool b = 2;", {}},
        {"int a[3] = { 1, 2 };", {{"Missing fields in initialiser", "{ 1, 2 }"}}},
        {"int a[3] = { 1, 2, 3, 4 };", {{"Excess elements in array initialiser", "{ 1, 2, 3, 4 }"}}},
        {"int a[3] = 5;", {{"Invalid array initialiser", "5"}}},
        {"int a[2] = { x: 1, 2 };", {{"Unknown field specified in initialiser", "1"}}},
        {"clock c; int x = c;", {{"Constant expression expected", "c"}}},
        {"int[0, 10] x = 11;", {{"Initialiser is out of range", "11"}}},
        {"int y; int x = y;", {{"Constant expression expected", "y"}}},
        {"int g; int f() { g = 1; return 1; } int x = f();",
         {{"Initialiser must not have side effects", "f()"}}},
        {"typedef struct { int x; int y; } Pt; Pt p = { y: 2, x: 1 };", {}},
        {"typedef struct { int x; int y; } Pt; Pt p = { 1, 1, 1 };",
         {{"Excess elements in intialiser", "1"}}},
        {"typedef struct { int x; int y; } Pt; Pt p = { x: 1, x: 2 };",
         {{"Multiple initialisers for field", "2"}, {"Incomplete initialiser", "{ x: 1, x: 2 }"}}},
        {"typedef struct { int x; int y; } Pt; Pt p = { z: 1 };",
         {{"Unknown field", "1"}, {"Incomplete initialiser", "{ z: 1 }"}}},
        {"typedef struct { int x; int y; } Pt; Pt p = 3;", {{"Invalid initialiser for struct", "3"}}},
        {"typedef struct { int x; } R; const R r[2] = { { 1 }, { 12 } }; int[0, 9] k = r[1].x;",
         {{"Initialiser is out of range", "r[1].x"}}},
        // Bounds that cannot be evaluated and do not depend on a parameter
        // could not be compiled.
        {"int[0, 1 / 0] v;", {{"Constant expression cannot be evaluated", "1 / 0"}}},
        {"int f() { return 2; } int a[f()];", {{"Constant expression cannot be evaluated", "f()"}}},
        // The initial state could not be computed.
        {"int x = 1 / 0; const int N = 1 % 0; int[0, 3] y = N / 1;",
         {{"Initialiser cannot be evaluated", "1 / 0"}, {"Initialiser cannot be evaluated", "1 % 0"},
          {"Initialiser cannot be evaluated", "N / 1"}}},
        {"int f() { return 1; } int x = f() / 1;", {}},
        // Each cell becomes a variable: the count must fit.
        {"int a[65536][65536];", {{"Variable is too large", "65536"}}},
        {"typedef struct { int v[65536]; bool b; } R; R r[256];", {{"Variable is too large", "256"}}},
        {"int a[3] = { 1, 2, 3 }; int x = a[3];", {{"Array index out of range", "3"}}},
        {"const int N = 2;\nprocess T(int[N, 1] p) { state s; init s; }",
         {{"Invalid integer range", "N"}, {"Invalid integer range", "1"}}},
        // Whether a bound depends on a parameter is remembered per constant.
        {"const int G = 2; int x = G;\n"
         "process T(const int N) { const int K = G + N; int[0, K] p; int[0, K + G] q;\n"
         "int[0, 1 / 0 + G] z; int[0, G] g; state s; init s; }",
         {{"Constant expression cannot be evaluated", "1 / 0 + G"}}},
        {"process T(const int N) { int a[N] = { 1 }; state s; init s; }",
         {{"Arrays with parameterized size cannot have an initialiser", "{ 1 }"}}},
        {"typedef struct { int x; } R; const R c = { 1 }; int v = c; bool b = c;",
         {{"Invalid initialiser", "c"}, {"Invalid initialiser", "c"}}},
        {"typedef struct { int x; int y; } Pt; Pt p[2] = { { 1, 2 }, { y: 3 } };",
         {{"Incomplete initialiser", "{ y: 3 }"}}},
    };
    // The pointer from c_str stays valid until the end of this full expression, which covers the
    // whole expectFindings call, including CheckedModel's copy of the text.
    for (const ModelCase& test : cases)
        expectFindings({withProcess(test.model).c_str(), test.errors});
}

// A compiled model holds integer constants of magnitude up to 1073741823.
const char* const constantOutOfRange = "Constant out of range (its magnitude must be below 1073741824)";

TEST(TypeCheckerDeclarations, ConstantsTheCompiledModelCannotHold)
{
    // The limit is a magnitude below 2^30 = 1073741824. 1 << 29 is 536870912, so A * 2 reaches
    // 1073741824 exactly and is refused, as is the literal 2147483647 + 1. Array constants are
    // checked element by element, even inside nested arrays. A function constant built from its
    // parameter n has no value until a call, so it is not checked.
    const ModelCase cases[] = {
        {"const int HIGH = 1073741823; const int LOW = -1073741823;", {}},
        {"const int BIG = 1073741824;", {{constantOutOfRange, "1073741824"}}},
        {"const int LOW = -1073741824;", {{constantOutOfRange, "-1073741824"}}},
        {"const int A = 1 << 29; const int B = A * 2; const int C = 2147483647 + 1;",
         {{constantOutOfRange, "A * 2"}, {constantOutOfRange, "2147483647 + 1"}}},
        {"const int a[3] = { 1, 2000000000, -2000000000 };",
         {{constantOutOfRange, "2000000000"}, {constantOutOfRange, "-2000000000"}}},
        {"const int m[2][2] = { { 0, 1 }, { 1073741824, 0 } };", {{constantOutOfRange, "1073741824"}}},
        // Variables hold their declared ranges.
        {"int[0, 2000000000] v = 2000000000; int w[1] = { 2000000000 };",
         {{"Initialiser is out of range", "2000000000"}}},
        // A function's local constants are constants too, evaluated with
        // the constants and the local constants before them.
        {"int f() { const int K = 2000000000; return K; }", {{constantOutOfRange, "2000000000"}}},
        {"int f() { const int K = 1073741823; const int L = -1073741823; return K + L; }", {}},
        {"int f() { const int A = 1 << 29; const int B = A * 2; return B; }", {{constantOutOfRange, "A * 2"}}},
        {"const int G = 1 << 29; int f() { const int a[2] = { G, G * 2 }; return a[0]; }",
         {{constantOutOfRange, "G * 2"}}},
        {"void f() { const int A = 1 << 29; if (A > 0) { const int B = A + A; } }",
         {{constantOutOfRange, "A + A"}}},
        // Known only when the function runs.
        {"int f(int n) { const int K = n * 2000000000; return K; }", {}},
    };
    for (const ModelCase& test : cases)
        expectFindings({withProcess(test.model).c_str(), test.errors});

    // A template's own constant and a constant local to a template function are both reported at
    // the template's declaration element.
    CheckedModel inTemplate("process P() { const int K = 1073741824; state s; init s; }\nsystem P;");
    ASSERT_TRUE(inTemplate.parsed);
    // ASSERT_EQ first guarantees exactly one record, so reading the first record's xpath below is
    // in bounds.
    ASSERT_EQ(inTemplate.errorList(), (std::vector<Finding>{{constantOutOfRange, "1073741824"}}));
    EXPECT_EQ(inTemplate.errors.getErrors()[0].xpath, "/nta/template[1]/declaration");

    CheckedModel inFunction("process P() { int f() { const int K = -1073741824; return K; }\n"
                            "state s; init s; }\nsystem P;");
    ASSERT_TRUE(inFunction.parsed);
    ASSERT_EQ(inFunction.errorList(), (std::vector<Finding>{{constantOutOfRange, "-1073741824"}}));
    EXPECT_EQ(inFunction.errors.getErrors()[0].xpath, "/nta/template[1]/declaration");
}

// A local constant of a template's function that depends on a parameter
// is checked with each instance's arguments and reported once, at its
// declaration.
TEST(TypeCheckerInstances, FunctionConstantsWithTheArguments)
{
    // Worked through the instances: with N = 5, K is 10. With N = 600000000 and 700000000, K is
    // 1200000000 and 1400000000, both at or above 1073741824. So N * 2 and the array element K are
    // each reported once, at their declarations, although two instances overflow. L = K + n
    // depends on the function parameter n and is not checked.
    CheckedModel checked("process Q() { state s; init s; }\n"
                         "process T(const int N) { int f(int n) { const int K = N * 2; const int L = K + n;\n"
                         "const int M[2] = { 1, K }; return L + M[1]; }\n"
                         "state s; init s; }\n"
                         "I := T(5);\nJ := T(600000000);\nK := T(700000000);\nsystem Q, I, J, K;");
    ASSERT_TRUE(checked.parsed);
    EXPECT_EQ(checked.errorList(), (std::vector<Finding>{{constantOutOfRange, "N * 2"}, {constantOutOfRange, "K"}}));
    // The two overflowing instances together yield just these two records, each at the template's
    // declaration element.
    ASSERT_EQ(checked.errors.getErrors().size(), 2u);
    for (const VEKT::error_t& record : checked.errors.getErrors())
        EXPECT_EQ(record.xpath, "/nta/template[2]/declaration");
    EXPECT_EQ(checked.errors.getErrors()[0].first_line, 2);
    EXPECT_EQ(checked.errors.getErrors()[1].first_line, 3);
}

// Template constants that depend on a parameter are checked with each
// instance's arguments, and reported at the argument.
TEST(TypeCheckerInstances, TemplateConstantsWithTheArguments)
{
    // With N = 600000000, K = N * 2 is 1200000000, so there is one template-constant report at
    // that argument, and N = 5 passes. N = -1073741824 is out of range as a constant value
    // parameter itself. The template constants it makes overflow as well, which draws one more
    // report, and both sit at that argument.
    CheckedModel checked("process T(const int N) { const int K = N * 2; const int L[2] = { N, 1 };\n"
                         "state s; init s; }\n"
                         "I := T(600000000);\nJ := T(5);\nK := T(-1073741824);\nsystem I, J, K;");
    ASSERT_TRUE(checked.parsed);
    const char* const templateConstant =
        "A constant of the template is out of range with this argument (its magnitude must be below 1073741824)";
    EXPECT_EQ(checked.errorList(), (std::vector<Finding>{{templateConstant, "600000000"},
                                                         {constantOutOfRange, "-1073741824"},
                                                         {templateConstant, "-1073741824"}}));
    // Template-constant findings belong to the instantiation element, not to the template's
    // declaration.
    for (const VEKT::error_t& record : checked.errors.getErrors())
        EXPECT_EQ(record.xpath, "/nta/instantiation");
}

TEST(TypeCheckerDeclarations, ParametersInTypes)
{
    // Only the record field with a parameter-dependent range is refused, once per bound, at "0"
    // and at "N". The ranged variable w initialised to 11 with N = 2 and the array a[N] outside
    // the record draw no finding.
    const std::string model =
        "process P(const int N) {\n"
        "typedef struct { int[0, N] v; } R;\n"
        "R r;\n"
        "int[0, N] w = 11;\n"
        "int a[N];\n"
        "state s; init s; }\n"
        "Q := P(2);\n"
        "system Q;";
    CheckedModel checked(model);
    ASSERT_TRUE(checked.parsed);
    EXPECT_EQ(checked.errorList(),
              (std::vector<Finding>{{"Parameterised types not allowed in records.", "0"},
                                    {"Parameterised types not allowed in records.", "N"}}));
    ASSERT_EQ(checked.errors.getErrors().size(), 2u);
    // The record finding is placed at the template's declaration element.
    EXPECT_EQ(checked.errors.getErrors()[0].xpath, "/nta/template[1]/declaration");
}

TEST(TypeCheckerDeclarations, NestedRecordTypesAreCheckedOncePerDeclaration)
{
    // R40 holds R0 2^40 times: each record type is examined once per
    // declared variable, and its faults are reported once there.
    std::string model = "process P(const int N) {\n"
                        "typedef struct { int[0, N] v; int w[N]; } R0;\n";
    // Each R_i holds two fields of type R_(i-1), which doubles the count at each of the 40 levels.
    for (int i = 1; i <= 40; ++i)
        model += "typedef struct { R" + std::to_string(i - 1) + " a; R" + std::to_string(i - 1) + " b; } R"
            + std::to_string(i) + ";\n";
    model += "R40 r;\nvoid f() { R40 l; }\nstate s; init s; }\nQ := P(2);\nsystem Q;";
    CheckedModel checked(model);
    ASSERT_TRUE(checked.parsed);
    // Per declaration there are four findings. Both bounds of v and the size N of w are refused as
    // parameterised types in a record. With 2^40 copies of w the variable is also too large, which
    // is reported at w's size N.
    const std::vector<Finding> once = {{"Parameterised types not allowed in records.", "0"},
                                       {"Parameterised types not allowed in records.", "N"},
                                       {"Parameterised types not allowed in records.", "N"},
                                       {"Variable is too large", "N"}};
    std::vector<Finding> expected = once;
    // The global r and the function-local l each yield the same four findings, in that order.
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(checked.errorList(), expected);
}

TEST(TypeCheckerDeclarations, ConstantsAreBoundAndInitialisersNormalised)
{
    // The constant p uses designated fields in reverse order, and N is computed from p.y.
    CheckedModel checked(withProcess("typedef struct { int x; int y; } Pt;\n"
                                     "const Pt p = { y: 2, x: 1 };\n"
                                     "const int N = p.y + 1;\n"
                                     "int a[N] = { 1, 2, 3 };"));
    ASSERT_TRUE(checked.parsed);
    EXPECT_TRUE(checked.errorList().empty());
    // The interpreter evaluates over the constant valuation the checker built, so N must evaluate
    // to p.y + 1 = 3.
    Interpreter interpreter(checked.system.getConstantValuation());
    std::vector<int32_t> cells;
    // Only the globals p and N are inspected; evaluating p's initialiser appends its cells in
    // stored field order.
    for (const variable_t& variable : checked.system.getGlobals().variables) {
        if (variable.symbol.getName() == "p")
            interpreter.evaluate(variable.initialiser, cells);
        if (variable.symbol.getName() == "N") {
            EXPECT_EQ(interpreter.evaluate(expression_t::makeIdentifier({}, variable.symbol)), 3);
        }
    }
    // Normalised to the field order x, y.
    EXPECT_EQ(cells, (std::vector<int32_t>{1, 2}));
}

TEST(TypeCheckerDeclarations, PersistentParameters)
{
    // A constant value parameter is not persistent; a reference or a
    // non-constant parameter is.
    const std::string model =
        "process P(const int N, int &r, int v) {\n"
        "int a[N];\n"
        "int b[r];\n"
        "int c[v];\n"
        "state s; init s; }\n"
        "int g;\n"
        "Q := P(2, g, 3);\n"
        "system Q;";
    CheckedModel checked(model);
    ASSERT_TRUE(checked.parsed);
    // a[N] is accepted, while b[r] and c[v] are refused as array sizes, each at its parameter
    // name.
    EXPECT_EQ(checked.errorList(), (std::vector<Finding>{{"Constant expression expected", "r"},
                                                         {"Constant expression expected", "v"}}));
}

// Parses one expression over the declarations and types it.
class ExpressionChecker {
public:
    // Parses only declarations (PART_DECLARATIONS) into the system, so that later expressions
    // resolve their identifiers against them.
    explicit ExpressionChecker(const std::string& declarations)
    {
        SystemBuilder builder(&system);
        parseKPLBuffer(declarations.c_str(), &builder, &errors, true, PART_DECLARATIONS);
    }

    // The type name of the checked expression, or the findings.
    std::string check(const std::string& text, std::vector<Finding>& found)
    {
        // Clearing first keeps each expression's findings separate; it also drops any errors left
        // from the declarations' parse.
        errors.clear();
        // Stays empty when the builder collected no expression.
        expression_t expression;
        {
            // A new builder over the same system parses the text as a single expression, and the
            // first expression it collected is checked.
            SystemBuilder builder(&system);
            parseKPLBuffer(text.c_str(), &builder, &errors, true, PART_EXPRESSION);
            if (builder.getExpressions().size() > 0)
                expression = builder.getExpressions()[0];
        }
        // An empty expression with no error still counts as a parse error, so the checker never
        // receives it.
        if (errors.hasErrors() || expression.empty()) {
            found = findings(text, errors.getErrors());
            return "parse error";
        }
        TypeChecker checker(&system, &errors);
        // checkExpression reports whether the expression was accepted. On success its type is
        // printed by name, so the constraint classes invariant, guard and constraint appear as
        // type names.
        const bool ok = checker.checkExpression(expression);
        found = findings(text, errors.getErrors());
        return ok ? expression.getType().toString() : "rejected";
    }

    TimedAutomataSystem system;
    // Shared by the declaration parse and every check; each check clears it first.
    ErrorCollector errors;
};

TEST(TypeCheckerExpressions, ClockConstraintClassesAndFaults)
{
    ExpressionChecker checker("clock x, y; int i; bool b; int a[3]; chan k;\n"
                              "int f() { return 1; } int[0, 3] g() { return 1; }\n"
                              "typedef struct { int u; } R; R r, s;");
    struct Case {
        const char* expression;
        const char* type;
        std::vector<Finding> errors;
    };
    // Upper bounds on clocks or clock differences are invariants, alone or joined by && to an
    // integer condition. Lower bounds and equalities are guards. x != 5, disjunctions and
    // negations are general constraints. x >= (i < 3) is a guard, but x >= (y < 3) is refused.
    // f(1) is still typed int while reporting its extra argument, and r = s types as unknown
    // without findings. x < f() is reported because f's plain int return has no range, whereas g's
    // int[0, 3] does.
    const Case cases[] = {
        {"x < 5", "invariant", {}},
        {"5 > x", "invariant", {}},
        {"x >= 5", "guard", {}},
        {"5 < x", "guard", {}},
        {"x == i", "guard", {}},
        {"x != 5", "constraint", {}},
        {"x - y < 3", "invariant", {}},
        {"x + 1 <= y", "invariant", {}},
        {"x < 3 && i == 2", "invariant", {}},
        {"x > 3 && x < 5", "guard", {}},
        {"x > 3 || x < 5", "constraint", {}},
        {"!(x < 5)", "constraint", {}},
        {"x >= (i < 3)", "guard", {}},
        // A clock constraint is no bound of a clock.
        {"x >= (y < 3)", "rejected", {{"Invalid operands to binary operator", "x >= (y < 3)"}}},
        {"x > (y < 3)", "rejected", {{"Invalid operands to binary operator", "x > (y < 3)"}}},
        {"x + y", "rejected", {{"Invalid operands to binary operator", "x + y"}}},
        {"x * 2", "rejected", {{"Invalid operands to binary operator", "x * 2"}}},
        {"i * 2", "int", {}},
        {"x = 5", "clock", {}},
        {"i = x", "rejected", {{"Incompatible types", "i = x"}}},
        {"5 = i", "rejected", {{"Left hand side value expected", "5"}}},
        {"x += 1", "rejected", {{"Non-integer types must use regular assignment operator.", "x += 1"}}},
        {"b++", "rejected", {{"Argument must be an integer value", "b++"}}},
        {"-x", "rejected", {{"Invalid operation for type", "-x"}}},
        {"!k", "rejected", {{"Invalid operation for type", "!k"}}},
        {"a[3]", "rejected", {{"Array index out of range", "3"}}},
        {"a[-1]", "rejected", {{"Array index out of range", "-1"}}},
        {"a[i]", "int", {}},
        {"a[x]", "rejected", {{"Integer expected here", "x"}}},
        {"i[0]", "rejected", {{"Array expected here", "i"}}},
        {"b ? 1 : x", "rejected", {{"Incompatible arguments to inline if", "b ? 1 : x"}}},
        {"x ? 1 : 2", "rejected", {{"First argument of inline if must be an integer", "x ? 1 : 2"}}},
        {"r == s", "int", {}},
        {"r = s", "unknown", {}},
        {"x'", "rejected", {{"Rate expressions are not supported", "x'"}}},
        {"f(1)", "int", {{"Too many arguments", "1"}}},
        // Compilation needs the range of a clock bound.
        {"x < f()", "invariant", {{"Clock bound must have a known range", "f()"}}},
        {"x - y <= g() + i", "invariant", {}},
        // Two faults in different operands: both reported, no type set.
        {"(x + y) + i[0]", "rejected",
         {{"Invalid operands to binary operator", "x + y"}, {"Array expected here", "i"}}},
    };
    for (const Case& test : cases) {
        std::vector<Finding> found;
        // Type and findings are compared separately, so a case can be accepted with a type and
        // still report findings, as f(1) does.
        EXPECT_EQ(checker.check(test.expression, found), test.type) << test.expression;
        EXPECT_EQ(found, test.errors) << test.expression;
    }
}

TEST(TypeCheckerExpressions, TypeRelations)
{
    const type_t five = type_t::makeInteger(expression_t::makeConstant({}, 0), expression_t::makeConstant({}, 5));
    const type_t array3 = type_t::makeArray(expression_t::makeConstant({}, 3), type_t::intType());
    const type_t otherArray3 = type_t::makeArray(expression_t::makeConstant({}, 3), type_t::boolType());
    const type_t array4 = type_t::makeArray(expression_t::makeConstant({}, 4), type_t::intType());
    const type_t urgent = type_t::channelType().setPrefix(true, type_t::URGENT);
    // int[0, 5] counts as equivalent to bool, and arrays of equal size are equivalent whether
    // their elements are int or bool. Array size and the urgent prefix are not ignored, and a
    // clock is not equivalent to an int.
    EXPECT_TRUE(TypeChecker::areEquivalent(five, type_t::boolType()));
    EXPECT_TRUE(TypeChecker::areEquivalent(array3, otherArray3));
    EXPECT_FALSE(TypeChecker::areEquivalent(array3, array4));
    EXPECT_FALSE(TypeChecker::areEquivalent(urgent, type_t::channelType()));
    EXPECT_FALSE(TypeChecker::areEquivalent(type_t::clockType(), type_t::intType()));
    // A clock accepts an integer value. No array, void or channel type is assignable, not even to
    // itself.
    EXPECT_TRUE(TypeChecker::areAssignmentCompatible(type_t::clockType(), five));
    EXPECT_FALSE(TypeChecker::areAssignmentCompatible(array3, array3));
    EXPECT_FALSE(TypeChecker::areAssignmentCompatible(type_t::voidType(), type_t::intType()));
    EXPECT_FALSE(TypeChecker::areAssignmentCompatible(type_t::channelType(), type_t::channelType()));
}

std::string templateModel(const std::string& body)
{
    // Wraps edge declarations in the trans section of template P, which has locations a and b. The
    // globals are a clock, an int, and plain, array, urgent and broadcast channels.
    return "clock x; int i; chan c, k[2]; urgent chan u; broadcast chan bc;\n"
           "process P() {\nstate a, b;\ninit a;\ntrans\n"
           + body + ";\n}\nsystem P;";
}

TEST(TypeCheckerEdges, GuardsSynchronisationsAndUpdates)
{
    // Clock guards are refused on edges that synchronise on an urgent channel and on broadcast
    // receivers. Integer guards are allowed there, and broadcast senders may carry clock guards. A
    // side effect in a channel index, such as k[i++]!, is refused.
    const ModelCase cases[] = {
        {"a -> b { guard x != 5; }", {{"Invalid guard", "x != 5"}}},
        {"a -> b { guard i = 1; }", {{"Guard must be side effect free", "i = 1"}}},
        {"a -> b { guard x > 2 && i < 3; sync c!; }", {}},
        {"a -> b { guard x > 2; sync u!; }", {{"Clock guards are not allowed on urgent edges.", "u!"}}},
        {"a -> b { guard i > 2; sync u!; }", {}},
        {"a -> b { guard x > 2; sync bc?; }",
         {{"Clock guards are not allowed on broadcast receivers.", "bc?"}}},
        {"a -> b { guard x > 2; sync bc!; }", {}},
        {"a -> b { sync i!; }", {{"Channel expected", "i"}}},
        {"a -> b { sync k[i++]!; }", {{"Synchronisation must be side effect free", "k[i++]!"}}},
        {"a -> b { assign x = 0, i = i + 1; }", {}},
        {"a -> b { assign x < 5; }", {{"Invalid assignment expression", "x < 5"}}},
        {"a -> b { assign i = 1, c; }", {{"Arguments must be of integer, clock or record type", "i = 1, c"}}},
    };
    for (const ModelCase& test : cases)
        expectFindings({templateModel(test.model).c_str(), test.errors});

    // Assignments with no effect are warnings, not errors; the empty edge a -> a draws none.
    CheckedModel pure(templateModel("a -> b { assign i + 1; }, b -> a { assign x < 5; }, a -> a { }"));
    ASSERT_TRUE(pure.parsed);
    EXPECT_EQ(pure.warningList(), (std::vector<Finding>{{"Expression does not have any effect", "i + 1"},
                                                        {"Expression does not have any effect", "x < 5"}}));
    ASSERT_EQ(pure.errors.getWarnings().size(), 2u);
    // The second warning belongs to the assignment label of the second transition.
    EXPECT_EQ(pure.errors.getWarnings()[1].xpath, "/nta/template[1]/transition[2]/label[@kind=\"assignment\"]");
}

// Progress measures compile as values: what cannot is refused at the
// system line, where they stand.
TEST(TypeCheckerStructure, ProgressMeasures)
{
    // A measure is an integer expression, optionally guarded as in i > 0 : v[1]. Clocks, clock
    // constraints, whole arrays, side effects and calls with side effects are refused. Argument
    // count errors are reported as in any call.
    const ModelCase cases[] = {
        {"i; i > 0 : v[1]; i + v[0] * 2", {}},
        {"i(1)", {{"A function name was expected here", "i("}}},
        {"g(1, 2)", {{"Too many arguments", "2"}}},
        {"g()", {{"Too few arguments", "g()"}}},
        {"v = v", {{"Incompatible types", "v = v"}}},
        {"i = 2", {{"Progress measure must be side effect free", "i = 2"}}},
        {"i++ > 0 : i", {{"Progress measure must be side effect free", "i++ > 0"}}},
        {"f()", {{"Progress measure must be side effect free", "f()"}}},
        {"x", {{"Progress measure must be an integer expression", "x"}}},
        {"x > 1 : i", {{"Progress measure must be an integer expression", "x > 1"}}},
        {"v", {{"Progress measure must be an integer expression", "v"}}},
    };
    const std::string declarations = "clock x; int i; int v[2];\n"
                                     "int g(int a) { return a; } int f() { i = 1; return i; }\n"
                                     "process P() { state s; init s; }\n";
    for (const ModelCase& test : cases)
        expectFindings({(declarations + "system P; progress { " + test.model + "; }").c_str(), test.errors});

    CheckedModel checked(declarations + "system P; progress { i; x; }");
    ASSERT_TRUE(checked.parsed);
    // i is accepted and x alone is refused, giving one record at the system element.
    ASSERT_EQ(checked.errors.getErrors().size(), 1u);
    EXPECT_EQ(checked.errors.getErrors()[0].xpath, "/nta/system");
}

// A zone holds bounds of magnitude below 1073741823; constant bounds
// beyond are refused where they are written.
TEST(TypeCheckerEdges, ConstantClockBoundsAZoneCannotHold)
{
    const char* const outOfRange = "Clock bound out of range (its magnitude must be below 1073741823)";
    // The limit is 1073741823, one below the constant limit: 1073741822 passes and 1073741823
    // fails. For x - 1073741822 > 1 the constant terms combine to a bound of 1073741823, so the
    // whole comparison is reported. x + 1000000000 < 2000000000 combines to 1000000000 and passes.
    const ModelCase cases[] = {
        {"a -> b { guard x <= 1073741822; }", {}},
        {"a -> b { guard x <= 1073741823; }", {{outOfRange, "1073741823"}}},
        {"a -> b { guard x > 2000000000; }", {{outOfRange, "2000000000"}}},
        {"a -> b { guard x - 1073741822 > 1; }", {{outOfRange, "x - 1073741822 > 1"}}},
        {"a -> b { guard x + 1000000000 < 2000000000; }", {}},
        {"a -> b { guard x < -1073741823 + i; }", {}}, // computed: checked when it is evaluated
    };
    for (const ModelCase& test : cases)
        expectFindings({templateModel(test.model).c_str(), test.errors});

    // An invariant bound is checked like a guard bound and reported at its constant.
    CheckedModel invariant("clock x;\nprocess P() {\nstate a { x <= 1200000000 };\ninit a;\n}\nsystem P;");
    ASSERT_TRUE(invariant.parsed);
    EXPECT_EQ(invariant.errorList(), (std::vector<Finding>{{outOfRange, "1200000000"}}));
}

// A bound that depends on a template parameter is constant when only
// constants and constant or reference parameters make it: each instance's
// arguments give it its value, and one a zone cannot hold is refused where
// the bound is written, once however many instances make it so.
TEST(TypeCheckerInstances, ParameterisedClockBoundsAZoneCannotHold)
{
    const char* const outOfRange = "Clock bound out of range (its magnitude must be below 1073741823)";
    const std::string invariantPath = "/nta/template[1]/location[1]/label[@kind=\"invariant\"]";
    const std::string guardPath = "/nta/template[1]/transition[1]/label[@kind=\"guard\"]";
    struct Case {
        std::string parameters;
        std::string invariant;
        std::string guard;
        std::string instances;
        std::vector<Finding> errors;
        std::string path;
    };
    // Worked: k = 1073741822 makes x - y < k + 1 a bound of 1073741823, which is refused. x - k >
    // 1 moves k across to x > 1073741823, also refused, while k = 1073741821 gives 1073741822 and
    // is accepted. r is bound to K = 1073741823 and is refused. v is a value parameter, and k + j
    // includes a reference to the variable i, so neither bound is checked here.
    const std::vector<Case> cases = {
        {"const int k", "x <= k", "x > k", "Q := P(1073741822);", {}, ""},
        {"const int k", "x <= k", "true", "Q := P(1073741823);", {{outOfRange, "k"}}, invariantPath},
        {"const int k", "x <= 5", "x > -k", "Q := P(5);\nR := P(1073741823);", {{outOfRange, "-k"}}, guardPath},
        // Two instances make the same bound out of range: one report.
        {"const int k", "x <= k", "true", "Q := P(1073741823);\nR := P(1073741823);", {{outOfRange, "k"}},
         invariantPath},
        {"const int k", "x - y < k + 1", "true", "Q := P(1073741822);", {{outOfRange, "k + 1"}}, invariantPath},
        // Terms on both sides: the comparison is reported.
        {"const int k", "x <= 5", "x - k > 1", "Q := P(1073741822);", {{outOfRange, "x - k > 1"}}, guardPath},
        {"const int k", "x <= 5", "x - k > 1", "Q := P(1073741821);", {}, ""},
        {"const int &r", "x <= r", "true", "Q := P(K);", {{outOfRange, "r"}}, invariantPath},
        // A value parameter is a variable: checked when it is evaluated.
        {"int[0, 1073741823] v", "x <= v", "true", "Q := P(1073741823);", {}, ""},
        {"const int k, int[0, 9] &j", "x <= k + j", "true", "Q := P(1073741823, i);", {}, ""},
    };
    for (const Case& test : cases) {
        // The system line lists R only when the case instantiates it.
        const std::string model = "clock x, y; int[0, 9] i; const int K = 1073741823;\n"
                                  "process P(" + test.parameters + ") {\nstate a { " + test.invariant
            + " }, b;\ninit a;\ntrans a -> b { guard " + test.guard + "; };\n}\n" + test.instances
            + (test.instances.find("R :=") == std::string::npos ? "\nsystem Q;" : "\nsystem Q, R;");
        CheckedModel checked(model);
        ASSERT_TRUE(checked.parsed) << model;
        EXPECT_EQ(checked.errorList(), test.errors) << model;
        // Every record, however many instances triggered it, must sit at the case's invariant or
        // guard label.
        for (const VEKT::error_t& record : checked.errors.getErrors())
            EXPECT_EQ(record.xpath, test.path) << model;
    }
}

// The reference clock and the model's clocks make the zone dimension,
// which is at most 255: counted over the globals and every process.
TEST(TypeCheckerStructure, AtMost255ClocksWithTheReferenceClock)
{
    const std::string tooMany = "Too many clocks: a zone holds at most 255, the reference clock included";
    struct Case {
        std::string model;
        bool refused;
    };
    // With the reference clock, 254 + 1 = 255 passes, 255 + 1 is refused, and 100 + 100 + 55 + 1
    // is refused. Template clocks count once per process in the system line: 200 + 28 for P and 28
    // for Q, plus 1, is 257. A parameterised array y[n] counts with n's argument, so 200 + 54 + 1
    // = 255 passes.
    const std::vector<Case> cases = {
        {withProcess("clock x[254];"), false},
        {withProcess("clock x[255];"), true},
        {withProcess("clock x[100], y[100], z[55];"), true},
        {"clock x[200];\nprocess P() { clock y[55]; state s; init s; }\nsystem P;", true},
        {"clock x[200];\nprocess P() { clock y[54]; state s; init s; }\nsystem P;", false},
        {"clock x[200];\nprocess P() { clock y[28]; state s; init s; }\nQ := P();\nsystem P, Q;", true},
        {"clock x[200];\nprocess P(const int n) { clock y[n]; state s; init s; }\n"
         "Q := P(54);\nsystem Q;",
         false},
        {"clock x[200];\nprocess P(const int n) { clock y[n]; state s; init s; }\n"
         "Q := P(55);\nsystem Q;",
         true},
    };
    for (const Case& test : cases) {
        CheckedModel checked(test.model);
        ASSERT_TRUE(checked.parsed) << test.model;
        std::vector<std::string> messages;
        for (const VEKT::error_t& record : checked.errors.getErrors())
            messages.push_back(record.message);
        // A refused model must report exactly one error, the clock count, and an accepted one
        // none.
        EXPECT_EQ(messages, test.refused ? std::vector<std::string>{tooMany} : std::vector<std::string>{})
            << test.model;
    }
}

TEST(TypeCheckerPaths, EveryMessageNamesItsElement)
{
    // The global int[3, 1] and B's int[2, 0] each report both bounds. A has no faults, and B is
    // the second template, template[2].
    CheckedModel checked("clock x; int i; chan c; int[3, 1] g;\n"
                         "process A() { state s; init s; }\n"
                         "process B() { int[2, 0] l;\n"
                         "state s0 { x >= 1 }, s1; init s0;\n"
                         "trans s0 -> s1 { guard x != 1; }, s1 -> s0 { sync i!; }, s0 -> s0 { assign x < 1; }; }\n"
                         "system A, B;");
    ASSERT_TRUE(checked.parsed);
    std::vector<std::string> paths;
    for (const VEKT::error_t& record : checked.errors.getErrors())
        paths.push_back(record.message + " @ " + record.xpath);
    // Warnings are appended after all errors, so the no-effect warning comes last in the expected
    // list.
    for (const VEKT::error_t& record : checked.errors.getWarnings())
        paths.push_back(record.message + " @ " + record.xpath);
    const std::vector<std::string> expected = {
        "Invalid integer range @ /nta/declaration",
        "Invalid integer range @ /nta/declaration",
        "Invalid integer range @ /nta/template[2]/declaration",
        "Invalid integer range @ /nta/template[2]/declaration",
        "Invalid invariant expression @ /nta/template[2]/location[1]/label[@kind=\"invariant\"]",
        "Invalid guard @ /nta/template[2]/transition[1]/label[@kind=\"guard\"]",
        "Channel expected @ /nta/template[2]/transition[2]/label[@kind=\"synchronisation\"]",
        "Invalid assignment expression @ /nta/template[2]/transition[3]/label[@kind=\"assignment\"]",
        "Expression does not have any effect @ /nta/template[2]/transition[3]/label[@kind=\"assignment\"]",
    };
    EXPECT_EQ(paths, expected);
}

TEST(TypeCheckerLocations, Invariants)
{
    // Location a's x >= 5 is a lower bound, not an invariant; b's x <= 5 passes; c's i++ < 5 has a
    // side effect.
    const std::string model = "clock x; int i;\n"
                              "process P() {\n"
                              "state a { x >= 5 }, b { x <= 5 }, c { i++ < 5 };\n"
                              "init a;\n}\nsystem P;";
    CheckedModel checked(model);
    ASSERT_TRUE(checked.parsed);
    EXPECT_EQ(checked.errorList(), (std::vector<Finding>{{"Invalid invariant expression", "x >= 5"},
                                                         {"Invariant must be side effect free", "i++ < 5"}}));
    ASSERT_EQ(checked.errors.getErrors().size(), 2u);
    // Location indices follow declaration order: a is first and c third.
    EXPECT_EQ(checked.errors.getErrors()[0].xpath, "/nta/template[1]/location[1]/label[@kind=\"invariant\"]");
    EXPECT_EQ(checked.errors.getErrors()[1].xpath, "/nta/template[1]/location[3]/label[@kind=\"invariant\"]");
}

std::string instanceModel(const std::string& parameters, const std::string& arguments)
{
    // Declares an array, ints, a ranged int, plain and urgent channels and a function without side
    // effects, for the arguments to use.
    return "int v[3]; int i; int g; int[0, 5] w; chan c; urgent chan u; int f() { return 1; }\n"
           "process T(" + parameters + ") { state s; init s; }\n"
           "I := T(" + arguments + ");\nsystem I;";
}

TEST(TypeCheckerInstances, ArgumentsAgainstParameters)
{
    struct Case {
        const char* parameters;
        const char* arguments;
        std::vector<Finding> errors;
    };
    // A reference binds to a fixed element such as v[2] but not to v[i]. A non-constant value
    // parameter refuses the variable g and accepts f(). An int[0, 10] value parameter refuses 11
    // and 20. A reference needs exactly the same range, so int[0, 5] w is refused. A plain channel
    // reference refuses an urgent channel, while an urgent reference accepts a plain one.
    const Case cases[] = {
        {"int &r", "v[i]", {{"Incompatible argument", "v[i]"}}},
        {"int &r", "v[2]", {}},
        {"const int &r", "3", {}},
        {"int p", "g", {{"Incompatible argument", "g"}}},
        {"int p", "i++", {{"Argument must be side effect free", "i++"}}},
        {"int[0, 10] p", "11", {{"Range of argument is outside of the range of the formal parameter", "11"}}},
        {"int[0, 10] p", "20", {{"Range of argument is outside of the range of the formal parameter", "20"}}},
        {"int[0, 10] p", "5", {}},
        {"int[0, 10] &p", "w", {{"Range of argument does not match range of formal parameter", "w"}}},
        {"chan &k", "u", {{"Incompatible channel type", "u"}}},
        {"urgent chan &k", "c", {}},
        // A constant parameter not bound to a variable needs a value.
        {"const int N", "f()", {{"Argument cannot be evaluated", "f()"}}},
        {"const int &k", "1 / 0", {{"Argument cannot be evaluated", "1 / 0"}}},
        {"const int &k", "g", {}},
        {"int p", "f()", {}},
        // A constant value parameter is compiled as a constant; a constant
        // reference bound to a value holds any int.
        {"const int N", "1073741823", {}},
        {"const int N", "1073741824", {{constantOutOfRange, "1073741824"}}},
        {"const int N", "-2000000000", {{constantOutOfRange, "-2000000000"}}},
        {"const int &k", "2000000000", {}},
        // Messages come in parameter order.
        {"int p, int q, int[0, 1] z", "g, i, 4",
         {{"Incompatible argument", "g"},
          {"Incompatible argument", "i"},
          {"Range of argument is outside of the range of the formal parameter", "4"}}},
    };
    for (const Case& test : cases) {
        CheckedModel checked(instanceModel(test.parameters, test.arguments));
        ASSERT_TRUE(checked.parsed) << test.parameters << "\n" << checked.errors.getErrors()[0].toString();
        EXPECT_EQ(checked.errorList(), test.errors) << test.parameters << " / " << test.arguments;
        // Every argument finding belongs to the instantiation element.
        for (const VEKT::error_t& record : checked.errors.getErrors()) {
            EXPECT_EQ(record.xpath, "/nta/instantiation");
        }
    }
}

TEST(TypeCheckerInstances, TemplateTypesEvaluateWithTheArguments)
{
    // For I := T(0, 1), 10 / N divides by zero, so K and the types built on it cannot be
    // evaluated; this is reported once at the argument 0. J has N = 2, which makes K = 5 and
    // passes.
    CheckedModel checked("int f() { return 1; }\n"
                         "process T(const int N, int v) { const int K = 10 / N; int[0, K] p; int q[K]; clock x;\n"
                         "state s { x < N + 1 }; init s; trans s -> s { guard x > v; }; }\n"
                         "I := T(0, 1);\nJ := T(2, 1);\nsystem I, J;");
    ASSERT_TRUE(checked.parsed);
    // The clock bounds have ranges once N is bound; v is a variable with
    // its declared range.
    EXPECT_EQ(checked.errorList(),
              (std::vector<Finding>{{"A type of the template cannot be evaluated with this argument", "0"}}));
}

TEST(TypeCheckerFunctions, CallsAndStatements)
{
    // Each excess argument is reported on its own. A literal outside a parameter's declared range
    // is reported, while the unranged k and true are not. Both modifications of the constant N
    // report at N, and a while condition that is a clock is refused.
    const ModelCase cases[] = {
        {"int f(int a, int b) { return a; } int g() { return f(1); }", {{"Too few arguments", "f(1)"}}},
        {"int f(int a, int b) { return a; } int g() { return f(1, 2, 3, 4); }",
         {{"Too many arguments", "3"}, {"Too many arguments", "4"}}},
        {"int f(int &a) { return a; } int g() { return f(1); }",
         {{"Reference parameter requires left value argument", "1"}}},
        {"int k; int f(int a[2]) { return 1; } int g() { return f(k); }",
         {{"Incompatible argument to array parameter", "k"}}},
        {"int k[3]; int f(int a[2]) { return 1; } int g() { return f(k); }",
         {{"Parameter array size does not match argument array size", "k"}}},
        {"clock x; void f() { while (x) { } }", {{"Boolean expected here", "x"}}},
        {"clock x; void f() { x < 5; }", {{"Invalid expression in function", "x < 5"}}},
        {"void f() { int a[2] = { 1, 2, 3 }; int b = 1; b = b + a; }",
         {{"Excess elements in array initialiser", "{ 1, 2, 3 }"},
          {"Invalid operands to binary operator", "b + a"}}},
        {"int k; void f() { for (k = 0; k; k++) { if (k) k = 2; else return; } }", {}},
        {"void f(const int n) { int a[n]; }", {{"Constant expression cannot be evaluated", "n"}}},
        {"int k; void f() { switch (k) { case 1: k = 2; } }", {{"Switch statements are not supported", "k"}}},
        {"int f(clock &c) { c = 0; return 1; } void g() { typedef int[0, 3] small; small s = 2; }", {}},
        {"typedef struct { int x; } R; typedef struct { int x; } S; S s;\n"
         "int f(R r) { return r.x; } int g() { return f(s); }",
         {{"Argument has incompatible type", "s"}}},
        {"clock x; int f(int v) { return v; } int g() { return f(x); }", {{"Incompatible argument", "x"}}},
        {"urgent chan u; int f(chan &c) { return 1; } int g() { return f(u); }",
         {{"Incompatible channel type", "u"}}},
        {"int k; int f(int[0, 3] v) { return v; } int g() { return f(4) + f(k) + f(true); }",
         {{"Range of argument is outside of the range of the formal parameter", "4"}}},
        {"const int N = 1; void f() { N += 1; N++; }",
         {{"Left hand side value expected", "N"}, {"Left hand side value expected", "N"}}},
        // The callee is placed on the name and its parenthesis.
        {"int k; void f() { k(1); }", {{"A function name was expected here", "k("}}},
    };
    for (const ModelCase& test : cases)
        expectFindings({withProcess(test.model).c_str(), test.errors});

    // A function's error inside a template belongs to that template's declaration element.
    CheckedModel inTemplate("clock x;\nprocess P() {\nvoid f() { x < 5; }\nstate s; init s; }\nsystem P;");
    ASSERT_TRUE(inTemplate.parsed);
    ASSERT_EQ(inTemplate.errors.getErrors().size(), 1u);
    EXPECT_EQ(inTemplate.errors.getErrors()[0].xpath, "/nta/template[1]/declaration");
}

TEST(TypeCheckerProperties, ConstraintsWithoutSideEffects)
{
    // Properties are parsed against the same declarations, through a builder over the checker's
    // system and error collector.
    ExpressionChecker parsed("clock x; int i;");
    auto property = [&parsed](const char* text) {
        SystemBuilder builder(&parsed.system);
        parseKPLBuffer(text, &builder, &parsed.errors, true, PART_EXPRESSION);
        // Takes the first expression the builder collected; the property texts here all parse.
        return builder.getExpressions()[0];
    };
    const expression_t accepted[] = {
        property("x != 5"),
        property("i == 1 || x > 2"),
        expression_t::makeBinary({}, kind::LEADS_TO, property("x > 1"), property("x < 5")),
        expression_t::makeDeadlock({}),
    };
    // Each accepted property gets cleared errors and its own checker. The first error's message is
    // read only when the expectation fails.
    for (const expression_t& p : accepted) {
        parsed.errors.clear();
        TypeChecker checker(&parsed.system, &parsed.errors);
        checker.checkProperty(p);
        EXPECT_FALSE(parsed.errors.hasErrors()) << p.toString() << " " << parsed.errors.getErrors()[0].message;
    }

    parsed.errors.clear();
    // One checker reports both faults in order. A property has no model element, so its xpath is
    // empty.
    TypeChecker checker(&parsed.system, &parsed.errors);
    checker.checkProperty(property("i++"));
    checker.checkProperty(expression_t::makeBinary({}, kind::LEADS_TO, property("x > 1"), property("x + 1")));
    ASSERT_EQ(parsed.errors.getErrors().size(), 2u);
    EXPECT_EQ(parsed.errors.getErrors()[0].message, "Property must be side effect free");
    EXPECT_EQ(parsed.errors.getErrors()[1].message, "Property must be a constraint");
    EXPECT_EQ(parsed.errors.getErrors()[0].xpath, "");
}

TEST(TypeCheckerStructure, DeepConstantChainsAreCheckedQuickly)
{
    // Every A_i is A_(i-1) + A_(i-1) - A_(i-1) = 1, but each refers to the previous constant three
    // times. Expanding references all the way down would reach 3^60 leaves, so only reusing each
    // constant's computed value keeps the check quick.
    std::string model = "const int A0 = 1;\n";
    for (int i = 1; i <= 60; ++i)
        model += "const int A" + std::to_string(i) + " = A" + std::to_string(i - 1) + " + A"
            + std::to_string(i - 1) + " - A" + std::to_string(i - 1) + ";\n";
    // A60 is 1, so a is a one-cell array and the model has no findings.
    model += "int a[A60];\n";
    CheckedModel checked(withProcess(model));
    ASSERT_TRUE(checked.parsed);
    EXPECT_TRUE(checked.errorList().empty());
}

} // namespace
