// In every build a refused allocation, libxml2's among them, gives back
// the mappings kept for the next arenas of the server's own operator new.

#include "tests/server/fixtures/StartedServer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Under AddressSanitizer a request for more than it maps is refused, not
// reported.
testing_server::Started serve(const std::string& session)
{
    return testing_server::startServer(VAKORU_ARENA_SERVER, session, [] {
        const char* options = std::getenv("ASAN_OPTIONS");
        const std::string all = std::string(options != nullptr ? options : "") + ":allocator_may_return_null=1";
        return setenv("ASAN_OPTIONS", all.c_str(), 1) == 0;
    });
}

// The answers to arenaBytes in `output`, in order.
std::vector<long> arenaBytesAnswers(const std::string& output)
{
    std::vector<long> bytes;
    std::istringstream lines(output);
    std::string previous;
    for (std::string line; std::getline(lines, line); previous = line) {
        if (previous == "ok" && !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            bytes.push_back(std::stol(line));
    }
    return bytes;
}

TEST(ArenaServer, ARefusalGivesBackTheMappingsKeptForTheNextArenas)
{
    const struct {
        const char* name;
        const char* request;
        const char* answer;
    } refusals[] = {
        {"libxml2's allocation", "refuseXmlMalloc\n", "ok\nrefused\n.\n"},
        {"a request given up for want of memory", "raiseOutOfMemory\n", "error\nOut of memory."},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        // No model: the arenas map the front end's arena and what is kept.
        const testing_server::Started run =
            serve("keepMapping\narenaBytes\n" + std::string(refusal.request) + "arenaBytes\nquit\n");
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.output.find(refusal.answer), std::string::npos) << run.output;
        // The bookkeeping of the two arenas, then of the front end's alone.
        EXPECT_EQ(arenaBytesAnswers(run.output), (std::vector<long>{8192, 4096})) << run.output;
    }
}

} // namespace
