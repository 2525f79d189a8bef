/*
 * Tests that read transition references and transition lists from a request stream, skip such
 * lists, and write successor answers. Each reading case feeds an istringstream with the request
 * followed by a marker line, then calls nextLine afterwards to check how much input the reader
 * consumed, whether it succeeded or threw ProtocolError. The successor test narrows the zone of
 * one model state and compares writeSuccessor output for zone formats 0 and 1. It also checks that
 * format 2 throws Bug with nothing written.
 */
#include "server/TransitionFormat.h"

#include "tests/server/fixtures/ProtocolModel.h"

#include "base/Exceptions.h"
#include "dbm/dbm.h"
#include "server/ProtocolError.h"
#include "server/RequestReader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Returns the next line as read by readLine. The tests use it to see where a reader stopped.
std::string nextLine(std::istream& in)
{
    ArgumentLine line;
    readLine(in, line);
    return std::string(line.text, line.length);
}

using TransitionFormatTest = ProtocolModelTest;

// A reference is a process index and then a 1-based edge number on its own line. For example,
// "0\n2\n" resolves to edge(0, 1). The last case expects a leading space and trailing characters
// to be accepted.
TEST_F(TransitionFormatTest, ReferencesResolveToTheEdgesOfTheirProcess)
{
    const struct {
        const char* request;
        int process;
        int edge;
    } cases[] = {
        {"0\n1\n", 0, 0},
        {"0\n2\n", 0, 1},
        {"1\n1\n", 1, 0},
        {" 1\n1x\n", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        std::istringstream in(std::string(c.request) + "next\n");
        EXPECT_EQ(readTransition(in, system()), edge(c.process, c.edge));
        // Exactly the two reference lines are consumed, so the marker line comes next.
        EXPECT_EQ(nextLine(in), "next");
    }
}

struct BadReference {
    const char* request;
    const char* message;
    const char* rest;
};

TEST_F(TransitionFormatTest, ReferencesOutOfRangeAreRejected)
{
    const BadReference cases[] = {
        // Both lines are read before either number is checked.
        {"-1\n1\nrest\n", "Bad process index", "rest"},
        {"2\n1\nrest\n", "Transition inconsistent with current system", "rest"},
        {"2147483647\n1\nrest\n", "Transition inconsistent with current system", "rest"},
        {"0\n0\nrest\n", "Bad edge number", "rest"},
        {"0\n-2147483648\nrest\n", "Bad edge number", "rest"},
        {"0\n3\nrest\n", "Transition inconsistent with current system", "rest"},
        {"1\n2\nrest\n", "Transition inconsistent with current system", "rest"},
        {"x\nrest\n", "Bad integer value", "rest"},
        {"0\n\nrest\n", "Bad integer value", "rest"},
        {"0\n", "Bad integer value", ""},
        {"", "Bad integer value", ""},
    };
    for (const BadReference& c : cases) {
        SCOPED_TRACE(c.request);
        std::istringstream in(c.request);
        try {
            readTransition(in, system());
            ADD_FAILURE() << "accepted";
        } catch (const ProtocolError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // Shows how many lines a failed read took. "x" fails on its first line and leaves "rest".
        // Input that runs out leaves nothing, so nextLine gives "".
        EXPECT_EQ(nextLine(in), c.rest);
    }
}

TEST_F(TransitionFormatTest, TransitionListsAreReadWhole)
{
    {
        std::istringstream in("2\n0\n2\n1\n1\n.\n");
        EXPECT_EQ(readTransitionList(in, system()), (std::vector<const Transition*>{edge(0, 1), edge(1, 0)}));
        EXPECT_EQ(nextLine(in), ".");
    }
    {
        std::istringstream in("0\n.\n");
        EXPECT_TRUE(readTransitionList(in, system()).empty());
        EXPECT_EQ(nextLine(in), ".");
    }
    // A long list has room for all its references.
    std::string request = "1000\n";
    std::vector<const Transition*> expected;
    for (int k = 0; k < 1000; ++k) {
        // Cycles through the three edges. k = 0 gives "0\n1\n", which is edge(0, 0). k = 1 gives
        // "0\n2\n", which is edge(0, 1). k = 2 gives "1\n1\n", which is edge(1, 0).
        request += k % 3 == 2 ? "1\n1\n" : "0\n" + std::to_string(k % 3 + 1) + "\n";
        expected.push_back(k % 3 == 2 ? edge(1, 0) : edge(0, k % 3));
    }
    std::istringstream in(request);
    EXPECT_EQ(readTransitionList(in, system()), expected);
}

TEST_F(TransitionFormatTest, BadTransitionListsAreRejected)
{
    // In the fourth case the first reference is read, and then 5 fails with both of its lines
    // consumed, so "rest" follows.
    const BadReference cases[] = {
        // A negative count is refused before any reference is read.
        {"-1\n0\n1\n", "Bad number of transitions", "0"},
        {"-2147483648\n0\n1\n", "Bad number of transitions", "0"},
        {"two\n0\n1\n", "Bad integer value", "0"},
        {"2\n0\n1\n5\n1\nrest\n", "Transition inconsistent with current system", "rest"},
        // The input ends before the count of references.
        {"2147483647\n0\n1\n", "Bad integer value", ""},
    };
    for (const BadReference& c : cases) {
        SCOPED_TRACE(c.request);
        std::istringstream in(c.request);
        try {
            readTransitionList(in, system());
            ADD_FAILURE() << "accepted";
        } catch (const ProtocolError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(nextLine(in), c.rest);
    }
}

// A getSuccessor request refused for memory drops its list unchecked.
TEST(SkipTransitionList, ReadsTheCountAndThatManyReferences)
{
    // Lines after the count are dropped unparsed, two per reference. "1\nx\ny\n" leaves "rest". A
    // count that is not a number, or is negative, consumes only its own line and leaves "0".
    const std::pair<const char*, const char*> cases[] = {
        {"0\n.\n", "."},
        {"2\n0\n1\n9\n-4\n.\n", "."},
        {"two\n0\n1\n", "0"},
        {"-3\n0\n1\n", "0"},
        {"1\nx\ny\nrest\n", "rest"},
    };
    for (const auto& [request, rest] : cases) {
        SCOPED_TRACE(request);
        std::istringstream in(request);
        skipTransitionList(in);
        EXPECT_EQ(nextLine(in), rest);
    }
}

TEST_F(TransitionFormatTest, SuccessorEntries)
{
    GlobalState* state = model->stateAt({1, 0});
    Region* zone = state->getZone();
    // The zone is reset by dbm_init and then constrained on clock 1 against clock 0 with bound 5.
    // The expected answers depend on this.
    dbm_init(zone->bounds(), zone->dimension());
    ASSERT_TRUE(region::constrain(zone, 1, 0, 5, false));
    // Edge arrays end with nullptr. "none" holds only the terminator and gives the empty "." list.
    const Transition* synchronised[] = {edge(0, 1), edge(1, 0), nullptr};
    const Transition* none[] = {nullptr};

    const std::string locations = "1\n0\n.\n";
    const std::string integers = ".\n3\n0\n.\n";
    const std::string full =
        "0\n0\n0\n.\n0\n1\n0\n.\n0\n2\n0\n.\n1\n0\n10\n.\n1\n1\n0\n.\n1\n2\n10\n.\n2\n2\n0\n.\n";
    // Format 1 writes three of the seven entries that format 0 writes.
    const std::string minimal = "0\n1\n0\n.\n0\n2\n0\n.\n1\n0\n10\n.\n";
    const struct {
        const Transition* const* edges;
        int zoneFormat;
        std::string answer;
    } cases[] = {
        {synchronised, 0, locations + full + integers + "0 2\n1 1\n.\n"},
        {synchronised, 1, locations + minimal + integers + "0 2\n1 1\n.\n"},
        {none, 1, locations + minimal + integers + ".\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        writeSuccessor(out, *state, c.edges, c.zoneFormat);
        EXPECT_EQ(out.str(), c.answer);
    }

    std::ostringstream out;
    // The bad format must throw before any output is written.
    EXPECT_THROW(writeSuccessor(out, *state, synchronised, 2), Bug);
    EXPECT_EQ(out.str(), "");
    // Hands back the state taken from stateAt.
    state->release();
}

} // namespace
