// The error report and the process list of the model commands.
#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Parser.h"
#include "parser/building/SystemBuilder.h"
#include "parser/reading/TextParser.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "server/Messages.h"
#include "server/ProcessList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Packs the first line, first column, last line and last column, then the texts, into one record,
// so each test can state a whole record in one call.
VEKT::error_t record(int a, int b, int c, int d, const std::string& xpath, const std::string& message)
{
    VEKT::error_t error;
    error.first_line = a;
    error.first_column = b;
    error.last_line = c;
    error.last_column = d;
    error.xpath = xpath;
    error.message = message;
    return error;
}

TEST(WriteMessages, FiveLinesPerRecordInListOrder)
{
    std::ostringstream out;
    writeMessages(out, "warning",
                  {record(1, 3, 1, 7, "/nta/template[1]/location[2]/label[1]", "Expression has no effect"),
                   record(-1, -1, -1, -1, "", "Missing initial state")});
    EXPECT_EQ(out.str(),
              "warning\n/nta/template[1]/location[2]/label[1]\n1 3 1 7\nExpression has no effect\n.\n"
              "warning\n\n-1 -1 -1 -1\nMissing initial state\n.\n");
}

TEST(WriteMessages, NothingForAnEmptyList)
{
    std::ostringstream out;
    writeMessages(out, "error", {});
    EXPECT_EQ(out.str(), "");
}

TEST(WriteMessages, LineBreaksInsideAReportLineBecomeBlanks)
{
    std::ostringstream out;
    writeMessages(out, "error", {record(2, 1, 3, 4, "/nta/\ntemplate[1]\r", "Unknown location\r\n_a\nb%s")});
    // A lone \r or \n becomes one blank, so \r\n gives two blanks, while a % passes through
    // untouched.
    EXPECT_EQ(out.str(), "error\n/nta/ template[1] \n2 1 3 4\nUnknown location  _a b%s\n.\n");
}

// Builds `model` (new syntax) without type checking.
void build(const char* model, VEKT::TimedAutomataSystem& system, VEKT::ErrorCollector& errors)
{
    VEKT::SystemBuilder builder(&system);
    VEKT::parseKPLBuffer(model, &builder, &errors, true, VEKT::PART_MODEL);
}

TEST(WriteProcessList, ProcessesInSystemOrderWithArgumentsInParameterOrder)
{
    // The parameters are declared in the order z, a, m so that neither name
    // order nor any other order coincides with theirs.
    VEKT::TimedAutomataSystem system;
    VEKT::ErrorCollector errors;
    build("int v; chan c;\n"
          "process P(int &z, const int a, chan &m) { state s; init s; }\n"
          "process Q() { state s; init s; }\n"
          "I = P(v, 1 + 2 * 3, c);\n"
          "J = P(v, (1 + 2) * 3, c);\n"
          "system J, Q, I;\n",
          system, errors);
    // Stops here on a parse error and shows the first one, since the expected list only holds for
    // a fully built system.
    ASSERT_FALSE(errors.hasErrors()) << errors.getErrors()[0].toString();
    std::ostringstream out;
    writeProcessList(out, system);
    // Each process gives its instance name, its template name, then one line for each parameter
    // name and one for its argument. Arguments keep their written grouping: (1 + 2) * 3 keeps its
    // parentheses and 1 + 2 * 3 gets none. Q has no parameters, so it takes two lines.
    EXPECT_EQ(out.str(),
              "J\nP\nz\nv\na\n(1 + 2) * 3\nm\nc\n"
              "Q\nQ\n"
              "I\nP\nz\nv\na\n1 + 2 * 3\nm\nc\n"
              ".\n");
}

TEST(WriteProcessList, NoProcessesIsTheEndLineAlone)
{
    VEKT::TimedAutomataSystem system;
    std::ostringstream out;
    writeProcessList(out, system);
    EXPECT_EQ(out.str(), ".\n");
}

} // namespace
