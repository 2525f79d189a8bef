// Verdicts through the real server on small models with records compared
// and returned, and with bools given values other than 0 and 1 (also by
// compound assignment): process T of template P goes from A to B along
// one edge.
#include "bench/models/NetworkDocument.h"
#include "fixtures/ServerProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the production server is used. Each row is sent as one whole model followed by one
// property.
const char* const server = VAKORU_SERVER;

// Record type shared by the record rows. Both fields range over 0 to 9, and every value the rows
// store or build fits.
const std::string R = "typedef struct { int[0, 9] p; int[0, 9] q; } R;\n";

// One case worked out by hand. The guard and update belong to the single edge of P from A to B;
// the last three fields stay empty unless the row needs a template parameter, an argument for it,
// or a local declaration.
struct Verdict {
    const char* name;
    std::string declaration;
    std::string guard;
    std::string update;
    std::string property;
    // "T" or "F".
    std::string answer;
    std::string parameter = "";
    std::string argument = "";
    // Of template P.
    std::string local = "";
};

void PrintTo(const Verdict& verdict, std::ostream* out)
{
    *out << verdict.name;
}

// pair holds two records that differ only in q: r is { 1, 2 } and s is { 1, 3 }. So r == s is
// false and r != s is true everywhere.
std::vector<Verdict> verdicts()
{
    const std::string pair = R + "R r = { 1, 2 }; R s = { 1, 3 };\n";
    // m and n differ only in list[1] (5 against 6). So m == n is false while m.inner == n.inner is
    // true, which makes the guard m == n || m.inner != n.inner false and B unreachable: F.
    const std::string nested = R
        + "typedef struct { int[0, 9] k; R inner; int[0, 9] list[2]; } N;\n"
          "N m = { 1, { 2, 3 }, { 4, 5 } }; N n = { 1, { 2, 3 }, { 4, 6 } };\n";
    // make(n) returns { n, 4 }. So make(3) gives p 3 and q 4, and make(1) == make(2) is false
    // because p differs.
    const std::string make = R + "R r;\nR make(int[0, 9] n) { R w = { n, 4 }; return w; }\n";
    // In the bool rows a bool given 5 must read as true: five() == true holds, so the guard is
    // true and B is reachable, giving T.
    return {
        {"RecordsDifferingInOneFieldAreNotEqualInAGuard", pair, "r == s", "", "E<> T.B", "F"},
        {"RecordsDifferingInOneFieldDifferInAGuard", pair, "r != s", "", "E<> T.B", "T"},
        {"RecordComparisonInAProperty", pair, "", "", "E<> r == s", "F"},
        {"NegatedRecordComparisonInAProperty", pair, "", "", "A[] r != s", "T"},
        {"RecordComparisonInAFunctionOfAnUpdate",
         pair + "bool e;\nbool same(R &a, R &b) { return a == b; }\n", "", "e = same(r, s)", "E<> T.B && e", "F"},
        {"NestedRecordsCompareThroughTheirArrays", nested, "m == n || m.inner != n.inner", "", "E<> T.B", "F"},
        {"NestedRecordsEqualInTheirInnerRecord", nested, "", "", "E<> m.inner == n.inner && m != n", "T"},
        {"RecordResultAssigned", make, "", "r = make(3)", "E<> T.B && r.p == 3 && r.q == 4", "T"},
        {"FieldOfARecordResult", make, "make(3).p == 3", "", "E<> T.B", "T"},
        {"TwoCallsOfOneFunctionCompareTheirOwnResults", make, "make(1) == make(2)", "", "E<> T.B", "F"},
        {"RecordResultAsAValueArgument", make + "int first(R v) { return v.p; }\n", "first(make(7)) == 7", "",
         "E<> T.B", "T"},
        {"RecordResultInitialisesALocal", make + "int second() { R w = make(2); return w.q; }\n",
         "second() == 4", "", "E<> T.B", "T"},
        {"BoolResultOfFive", "bool five() { return 5; }\n", "five() == true", "", "E<> T.B", "T"},
        {"BoolValueParameterGivenFive", "bool pass(bool b) { return b == true; }\n", "pass(5)", "", "E<> T.B", "T"},
        {"BoolLocalInitialisedWithFive", "bool local() { bool b = 5; return b == true; }\n", "local()", "",
         "E<> T.B", "T"},
        {"BoolInitialisedWithFive", "bool b = 5;\n", "", "", "E<> b == true", "T"},
        {"ConstantBoolInitialisedWithFive", "const bool c = 5;\n", "c == true", "", "E<> T.B", "T"},
        {"BoolArrayInitialisedWithFive", "bool a[2] = { 5, 0 };\n", "a[0] == true && !a[1]", "", "E<> T.B", "T"},
        {"BoolTemplateParameterGivenFive", "", "", "", "E<> T.b == true", "T", "bool b", "5"},
        {"ConstantBoolTemplateParameterGivenFive", "", "c == true", "", "E<> T.B", "T", "const bool c", "5"},
        // Compound assignments store the truth of the value: the edge is
        // taken and the bool is true (or false where the value is 0).
        {"BoolAddAssignOfFour", "bool c;\n", "", "c += 4", "E<> T.B && c", "T"},
        {"BoolSubtractAssignOfFive", "bool c;\n", "", "c -= 5", "E<> T.B && c", "T"},
        {"BoolSubtractAssignOfZeroStaysFalse", "bool c;\n", "", "c -= 0", "E<> c", "F"},
        {"BoolTrueMinusOneIsFalse", "bool c = true;\n", "", "c -= 1", "E<> T.B && !c", "T"},
        {"BoolArrayElementSubtractAssign", "bool a[2];\n", "", "a[1] -= 1", "E<> T.B && a[1] && !a[0]", "T"},
        {"BoolFieldAddAssign", "typedef struct { int[0, 9] p; bool g; } S;\nS s;\n", "", "s.g += 2",
         "E<> T.B && s.g == 1", "T"},
        {"BoolCompoundAssignInAFunction", "bool c;\nvoid f(bool &b) { b -= 3; c += 7; }\nbool d;\n", "",
         "f(d)", "E<> T.B && c && d", "T"},
        {"BoolLocalOfTheTemplateAddAssign", "", "", "d += 4, d += 4", "E<> T.B && T.d", "T", "", "", "bool d;"},
        // A range bounded by the bool is [0, 2]: 3 does not fit.
        {"ConstantBoolOfFiveBoundsARange", "const bool c = 5;\nint[0, c + 1] v;\n", "", "v = c + 2", "E<> T.B", "F"},
        {"ConstantBoolTemplateParameterOfFiveBoundsARange", "", "", "v = c + 2", "E<> T.B", "F", "const bool c", "5",
         "int[0, c + 1] v;"},
    };
}

class RecordAndBoolVerdict : public testing::TestWithParam<Verdict> {};

TEST_P(RecordAndBoolVerdict, IsTheOneWorkedOutByHand)
{
    const Verdict& verdict = GetParam();
    // One template P with locations A and B and one edge carrying the row's guard and update. T
    // instantiates P with the row's argument, which is empty in most rows.
    const models::Network model{
        verdict.declaration,
        {{"P", verdict.parameter, verdict.local, {{"A"}, {"B"}}, {{"A", "B", verdict.guard, "", verdict.update}}}},
        "T = P(" + verdict.argument + ");",
        "system T;"};
    // Two requests in one run: newXMLSystem2 with the model document, then modelCheck with the
    // property. Each block is closed by its own "." line.
    const std::string input = "newXMLSystem2\n" + models::writeDocument(model) + "\n.\nmodelCheck\n" + verdict.property + "\n.\n";
    testing_server::ServerRun run = testing_server::runServerProcess(server, input);
    ASSERT_FALSE(run.timedOut);
    // The output goes into each failure message, to show which request went wrong.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("error\n"), std::string::npos) << run.output;
    // The verdict is the last answer: "ok", the T or F line and ".". The leading newline anchors
    // it to the end of the line before it, so a longer final line cannot match.
    const std::string answer = "\nok\n" + verdict.answer + "\n.\n";
    // Checked first because a start position beyond the output would make substr throw
    // out_of_range.
    ASSERT_GE(run.output.size(), answer.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - answer.size()), answer) << run.output;
}

// Names each test by its row.
std::string verdictName(const testing::TestParamInfo<Verdict>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Models, RecordAndBoolVerdict, testing::ValuesIn(verdicts()), verdictName);

} // namespace
