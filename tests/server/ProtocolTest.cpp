// Whole sessions with the server programs, through pipes: the bytes sent,
// the exact answer lines expected back (greeting included) and the exit
// status. Later commands add their sessions to the table.
#include "fixtures/ServerProcess.h"
#include "fixtures/Lines.h"
#include "server/FrontEnd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;
using testing_server::joinLines;

// Paths of the production server and of the test build, set by the build as macros. The test build
// also answers commands such as raiseBug and failPartway, which end in each kind of failure;
// sessions that use them run against testServer.
const char* const server = VAKORU_SERVER;
const char* const testServer = VAKORU_TEST_SERVER;

// The body of every version answer. Each session that sends version expects it between an "ok"
// line and a "." line.
const std::string versionLine = "VAKORU version 3.5.3, Dec 2004 -- server.";

// One row of the session table: the program to start, the bytes put on its standard input, the
// answer lines expected after the greeting, and the exit status expected.
struct Session {
    const char* name;
    const char* program;
    std::string input;
    // The answer lines after the greeting.
    std::vector<std::string> answer;
    // 0 for sessions that end at quit or at end of input, 1 where an exception the server treats
    // as fatal ends it.
    int status;
};

// Names the session in test output instead of dumping its bytes.
void PrintTo(const Session& session, std::ostream* out)
{
    *out << session.name;
}

// The one-line reply expected from getOptionsInfo, compared byte for byte. Any change in option
// order, defaults or display text must be made here as well.
std::string optionsDocument()
{
    return "<?xml version='1.0' encoding='UTF-8'?><server>"
           "<option name='order' type='choice' default='0' display='Search Order'>"
           "<choice name='0' display='Breadth First'/><choice name='1' display='Depth First'/>"
           "<choice name='2' display='Random Depth First'/></option>"
           "<option name='reduction' type='choice' default='1' display='State Space Reduction'>"
           "<choice name='0' display='None'/><choice name='1' display='Conservative'/>"
           "<choice name='2' display='Aggressive'/></option>"
           "<option name='representation' type='choice' default='0' display='State Space Representation'>"
           "<choice name='0' display='DBM'/><choice name='1' display='Compact Data Structure'/>"
           "<choice name='2' display='Under Approximation'/><choice name='3' display='Over Approximation'/>"
           "</option>"
           "<option name='trace' type='choice' default='0' display='Diagnostic Trace'>"
           "<choice name='0' display='None'/><choice name='1' display='Some'/>"
           "<choice name='2' display='Shortest'/><choice name='3' display='Fastest'/>"
           "<choice name='4' display='Best'/></option>"
           "<option name='reuse' type='boolean' default='1' display='Reuse'/></server>";
}

// Inputs holding a NUL use the s suffix so the NUL and what follows it stay in the string. The
// server answers a NUL as '?', so "quit\0x" comes back as "quit?x".
std::vector<Session> sessions()
{
    // 100000 characters, far beyond what a command line keeps. The server answers once with the
    // first 18 characters and discards the rest of the line, so the version on the next line is
    // still run.
    const std::string longLine(100000, 'v');
    // Lines longer than 18 characters are cut before lookup: "versionversionversionversion" is
    // answered as "versionversionvers". In the setOptions row the request fails at "trace 4", and
    // its remaining lines "trace 1" and "." are then each read as a command.
    return {
        {"GreetingAloneAtEndOfInput", server, "", {}, 0},
        {"QuitEndsWithoutAnswer", server, "quit\nversion\n", {}, 0},
        {"QuitWithoutNewline", server, "quit", {}, 0},
        {"LastLineWithoutNewlineIsRun", server, "version", {"ok", versionLine, "."}, 0},
        {"BlankLinesAreSkipped", server, "\n\nversion\n\n\nquit\n", {"ok", versionLine, "."}, 0},
        {"Version", server, "version\n", {"ok", versionLine, "."}, 0},
        {"GetOptionsInfo", server, "getOptionsInfo\n", {"ok", optionsDocument(), "."}, 0},
        {"UnknownWord", server, "foo\nversion\n",
         {"error", "foo: Unknown command", ".", "ok", versionLine, "."}, 0},
        {"NearMissWordsAreUnknown", server,
         "Quit\nquit \nversion\r\nqui\nversions\nquit\0x\n\0quit\n.\nversion\n"s,
         {"error", "Quit: Unknown command", ".",
          "error", "quit : Unknown command", ".",
          "error", "version\r: Unknown command", ".",
          "error", "qui: Unknown command", ".",
          "error", "versions: Unknown command", ".",
          "error", "quit?x: Unknown command", ".",
          "error", "?quit: Unknown command", ".",
          "error", ".: Unknown command", ".",
          "ok", versionLine, "."},
         0},
        {"ClientTextIsNeverAFormat", server, "%s%n%x%%\n",
         {"error", "%s%n%x%%: Unknown command", "."}, 0},
        {"OverLongLineIsOneUnknownCommandOfItsFirst18", server,
         "versionversionversionversion\nabcdefghijklmnopqrs\nversion\n",
         {"error", "versionversionvers: Unknown command", ".",
          "error", "abcdefghijklmnopqr: Unknown command", ".",
          "ok", versionLine, "."},
         0},
        {"VeryLongLineIsAnsweredOnce", server, longLine + "\nversion\n",
         {"error", std::string(18, 'v') + ": Unknown command", ".", "ok", versionLine, "."}, 0},
        {"VeryLongLastLineAtEndOfInput", server, longLine,
         {"error", std::string(18, 'v') + ": Unknown command", "."}, 0},
        {"LeftoverRequestLinesAreUnknownCommands", server, "setOptions\ntrace 4\ntrace 1\n.\nquit\n",
         {"error", "Invalid setting for trace option", ".",
          "error", "trace 1: Unknown command", ".",
          "error", ".: Unknown command", "."},
         0},

        {"BugIsFatal", testServer, "raiseBug\nversion\n",
         {"error", "CAUGHT EXCEPTION: This should be unreachable", "."}, 1},
        {"RuntimeErrorIsFatal", testServer, "version\nraiseRuntimeError\n",
         {"ok", versionLine, ".",
          "error", "CAUGHT EXCEPTION: Index 7 out of range in VariableInfo.", "."},
         1},
        {"NonStandardExceptionIsFatal", testServer, "raiseForeign\nquit\n",
         {"error", "CAUGHT EXCEPTION: unknown exception", "."}, 1},
        {"OutOfMemoryIsAnsweredAndTheServerGoesOn", testServer, "raiseOutOfMemory\nversion\n",
         {"error", "Out of memory. See ", bugReportAddress,
          "for more information.", ".", "ok", versionLine, "."},
         0},
        {"InputErrorIsAnsweredAndTheServerGoesOn", testServer, "raiseInputError\nversion\n",
         {"error", "syntax error at 100%s%n", ".", "ok", versionLine, "."}, 0},
        {"PartialAnswerStaysBeforeTheError", testServer, "failPartway\nquit\n",
         {"ok", "partial", "error", "Failed after 2 lines", "."}, 0},
        {"NothingOfAnAnswerThatRanOutOfMemory", testServer, "outOfMemoryPartway\nversion\n",
         {"error", "Out of memory. See ", bugReportAddress, "for more information.", ".", "ok", versionLine, "."},
         0},
        {"TestBuildKnowsTheTableToo", testServer, "version\nraiseBugs\n",
         {"ok", versionLine, ".", "error", "raiseBugs: Unknown command", "."}, 0},
    };
}

// Runs each Session row as its own test.
class ProtocolSession : public testing::TestWithParam<Session> {};

TEST_P(ProtocolSession, AnswersExactly)
{
    const Session& session = GetParam();
    // timedOut is checked first with ASSERT, so a server that hangs fails here and not in the
    // comparisons of partial output below.
    testing_server::ServerRun run = testing_server::runServerProcess(session.program, session.input);
    ASSERT_FALSE(run.timedOut);
    // Every run begins with the greeting "ok" and "." before the session's own answer lines, so
    // each row lists only what follows it.
    EXPECT_EQ(run.output, "ok\n.\n" + joinLines(session.answer));
    EXPECT_EQ(run.status, session.status);
}

// The generator returns the row name, so names must be unique and made only of letters, digits and
// underscores, as googletest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(Server, ProtocolSession, testing::ValuesIn(sessions()),
                         [](const testing::TestParamInfo<Session>& info) {
                             return std::string(info.param.name);
                         });

// Reads the whole file as bytes, so carriage returns and NULs reach the server exactly as written
// in the example.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every examples/sessions/<name>.txt with a <name>.expected beside it is
// answered by the server exactly as written there.
TEST(ExampleSessions, AnswerAsDocumented)
{
    // Counts the pairs run, so an empty or misnamed example directory fails the test instead of
    // passing with nothing checked.
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VAKORU_EXAMPLE_SESSIONS)) {
        // replace_extension changes expected in place, so after the condition it names the
        // .expected file beside the .txt. The || runs it only for .txt entries.
        std::filesystem::path expected = entry.path();
        if (entry.path().extension() != ".txt" || !exists(expected.replace_extension(".expected")))
            continue;
        SCOPED_TRACE(entry.path().string());
        // Examples run only against the production server and must end with status 0, and their
        // output must match the whole .expected file, greeting included.
        testing_server::ServerRun run = testing_server::runServerProcess(server, readFile(entry.path()));
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.output, readFile(expected));
        EXPECT_EQ(run.status, 0);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// Runs the server with `input` on standard input and standard output on
// `output`; returns the wait status.
int runWithOutputTo(int output, const std::string& input, bool ignorePipeSignal)
{
    // The input is written in full and the write end closed before the fork. The child thus sees
    // end of input right after the last byte, and no process is left holding the write end open.
    int toChild[2];
    if (pipe(toChild) != 0)
        return -1;
    // The input is small enough to sit in the pipe before the child reads.
    const bool sent = write(toChild[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    close(toChild[1]);
    // No child is started when the write fell short; the function then returns -1 below.
    pid_t child = sent ? fork() : -1;
    if (child == 0) {
        // The child sets SIGPIPE itself before exec, so the server starts with the chosen
        // disposition. An ignored signal stays ignored across exec.
        std::signal(SIGPIPE, ignorePipeSignal ? SIG_IGN : SIG_DFL);
        // Redirects standard input and output, then closes the original descriptors so each is
        // held only under its new number.
        dup2(toChild[0], STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        close(toChild[0]);
        close(output);
        execl(server, server, static_cast<char*>(nullptr));
        // Status 127 marks a failed exec. _exit leaves the parent's atexit handlers and copied
        // stdio buffers alone.
        _exit(127);
    }
    // The parent closes the read end in every case, including when no child was forked.
    close(toChild[0]);
    int status = -1;
    // -1 stands for any failure to set up or wait. WIFEXITED and WIFSIGNALED are both false for
    // it, so the callers' checks fail.
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

// A write that fails ends the server with status 1; under the default
// SIGPIPE a closed pipe ends it by the signal.
TEST(FailedOutput, EndsWithStatusOne)
{
    const std::string input = "version\nversion\n";
    {
        SCOPED_TRACE("full disk");
        // /dev/full opens for writing but fails every write with ENOSPC, so the server's output
        // fails as it would on a full disk.
        int full = open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        int status = runWithOutputTo(full, input, false);
        close(full);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
    // Each pass uses a pipe whose read end is already closed. The server's write then raises
    // SIGPIPE or, with the signal ignored, fails with EPIPE.
    for (bool ignorePipeSignal : {true, false}) {
        SCOPED_TRACE(ignorePipeSignal ? "closed pipe, SIGPIPE ignored" : "closed pipe, default SIGPIPE");
        int fromChild[2];
        ASSERT_EQ(pipe(fromChild), 0);
        // Closed before runWithOutputTo forks, so the child never inherits the read end and the
        // pipe has no reader at all.
        close(fromChild[0]);
        int status = runWithOutputTo(fromChild[1], input, ignorePipeSignal);
        // The parent's copy of the write end is closed after the wait; the child closed its own
        // after dup2.
        close(fromChild[1]);
        if (ignorePipeSignal) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 1);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), SIGPIPE);
        }
    }
}

} // namespace
