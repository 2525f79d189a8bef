// An upload whose initial values cannot be computed, through the real
// server: the fault is a model error at the initialiser or argument it
// comes from, with the message of the fault, also when the code that
// faults is a function's, reads values that earlier initialisers gave, or
// belongs to one of several processes of a template.
#include "bench/models/NetworkDocument.h"
#include "fixtures/Lines.h"
#include "fixtures/ServerProcess.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using testing_server::joinLines;
using models::Network;
using Lines = std::vector<std::string>;

struct FaultCase {
    std::string name;
    Network model;
    // The report's path, position and message.
    Lines report;
};

void PrintTo(const FaultCase& fault, std::ostream* out)
{
    *out << fault.name;
}

Network global(const std::string& declarations)
{
    return {declarations, {{"P", "", "", {{"A"}}, {}}}, "", "system P;"};
}

std::vector<FaultCase> faultCases()
{
    const std::string declaration = "/nta/declaration";
    return {
        // The fault is in f, at its line 2; the report is at v's initialiser.
        {"InAFunctionTheInitialiserCalls",
         global("int f() {\n  return 1 / 0;\n}\nint v = f();"),
         {declaration, "4 9 4 12", "Division by zero at line 2"}},
        // f reads a, 2 from its initialiser: b would be 4.
        {"ReadingAnEarlierInitialiser",
         global("int a = 2;\nint f() { return a * 2; }\nint[0, 3] b = f();"),
         {declaration, "3 15 3 18", "Assignment to variable b at line 3 is out of range"}},
        // a starts at its lower bound 2, with no initialiser of its own.
        {"ReadingADefault",
         global("int[2, 3] a;\nint f() { return a; }\nint[0, 1] b = f();"),
         {declaration, "3 15 3 18", "Assignment to variable b at line 3 is out of range"}},
        {"ListElement",
         global("int f() { return 5; }\nint[0, 3] a[2] = {1, f()};"),
         {declaration, "2 18 2 26", "Assignment to variable a[1] at line 2 is out of range"}},
        // Evaluated as constants are, 1 >> -1 is 0; run, it faults.
        {"Constant", global("const int K = 1 >> -1;"),
         {declaration, "1 15 1 22", "Right shift count is negative at line 1"}},
        // Q's w is 1; R's, 5, is the fault.
        {"SecondProcessOfATemplate",
         {"",
          {{"P", "int k", "int f() { return k; }\nint[0, 3] w = f();", {{"A"}}, {}}},
          "Q = P(1);\nR = P(5);",
          "system Q, R;"},
         {"/nta/template[1]/declaration", "2 15 2 18", "Assignment to variable R.w at line 2 is out of range"}},
        {"ValueParameterArgument",
         {"int g() { return 7; }", {{"P", "int[0, 3] k", "", {{"A"}}, {}}}, "Q = P(1);\nR = P(g());", "system Q, R;"},
         {"/nta/instantiation", "2 7 2 10", "Assignment to variable R.k at line 2 is out of range"}},
    };
}

class InitialiserFaultSession : public testing::TestWithParam<FaultCase> {};

// The model is refused by the upload; syntaxCheck, which computes no
// values, accepts it.
TEST_P(InitialiserFaultSession, IsAModelErrorWhereItComesFrom)
{
    const FaultCase& fault = GetParam();
    const std::string document = models::writeDocument(fault.model);
    const testing_server::ServerRun run =
        testing_server::runServerProcess(VAKORU_SERVER, "newXMLSystem2\n" + document + "\n.\n");
    ASSERT_FALSE(run.timedOut);
    Lines answer = {"ok", ".", "ok", "error"};
    answer.insert(answer.end(), fault.report.begin(), fault.report.end());
    answer.insert(answer.end(), {".", ".", "."});
    EXPECT_EQ(run.output, joinLines(answer));
    EXPECT_EQ(run.status, 0);

    const testing_server::ServerRun checked =
        testing_server::runServerProcess(VAKORU_SERVER, "syntaxCheck\n" + document + "\n.\n");
    EXPECT_EQ(checked.output.rfind("ok\n.\nok\n.\n", 0), 0u) << checked.output;
}

std::string faultName(const testing::TestParamInfo<FaultCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Initialisers, InitialiserFaultSession, testing::ValuesIn(faultCases()), faultName);

} // namespace
