/*
 * Tests the state blocks of the request protocol: location lines, then constraint groups of i, j
 * and a bound, then integer values, each part ended by a "." line. readState builds a GlobalState
 * from a block on top of a defaults state from the system and reports whether the zone is empty.
 * writeState prints the state back with its zone in full or minimal form, and skipState drops a
 * block without building anything. The cases trace how bounds are clamped, how empty zones and
 * malformed lines are handled, and that a state taken for a failed block goes back to the pool.
 */
#include "server/StateFormat.h"

#include "tests/server/fixtures/Lines.h"
#include "tests/server/fixtures/ProtocolModel.h"

#include "base/Exceptions.h"
#include "dbm/dbm.h"
#include "server/ProtocolError.h"
#include "server/RequestReader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_server::joinLines;

// The lines i, j, w and "." of each group.
std::vector<std::string> groups(const std::vector<std::vector<long long>>& constraints)
{
    std::vector<std::string> lines;
    for (const std::vector<long long>& c : constraints) {
        for (long long number : c)
            lines.push_back(std::to_string(number));
        lines.push_back(".");
    }
    return lines;
}

// A whole state block: locations, constraint groups, integers.
std::string block(const std::vector<std::string>& locations, const std::vector<std::vector<long long>>& constraints,
                  const std::vector<std::string>& integers)
{
    // Locations and integers are one value per line. Each constraint group already ends with its
    // own "." from groups, so the "." after the groups closes the constraint part, and an empty
    // part is just its "." line.
    std::vector<std::string> lines = locations;
    lines.push_back(".");
    for (const std::string& line : groups(constraints))
        lines.push_back(line);
    lines.push_back(".");
    for (const std::string& line : integers)
        lines.push_back(line);
    lines.push_back(".");
    return joinLines(lines);
}

// zoneFormat 0 gives the full form and 1 the minimal form, as the round trips below use them.
std::string written(const GlobalState& state, int zoneFormat)
{
    std::ostringstream out;
    writeState(out, state, zoneFormat);
    return out.str();
}

// Builds the string from the line's length so NULs and carriage returns are kept. At end of input
// the result is empty.
std::string nextLine(std::istream& in)
{
    ArgumentLine line;
    readLine(in, line);
    return std::string(line.text, line.length);
}

// Tests that need the protocol model's system; build(true) gives a system with a time clock.
class StateFormatTest : public ProtocolModelTest {
protected:
    // The state the request describes; the test fails unless it is read
    // whole, with a non-empty zone.
    GlobalState* read(const std::string& request)
    {
        // defaults gives the values the block does not carry. The caller releases it once the new
        // state has been read.
        GlobalState* defaults = system().getInitialState();
        std::istringstream in(request);
        ReceivedState received = readState(in, *defaults);
        defaults->release();
        EXPECT_FALSE(received.emptyZone);
        // EOF here shows that readState consumed the integers' "." line and nothing else remained.
        EXPECT_EQ(in.peek(), EOF) << "the whole block is read";
        return received.state;
    }
};

// A request block and the exact text writeState gives for it in the full and the minimal form.
struct RoundTrip {
    const char* name;
    std::string request;
    std::string full;
    std::string minimal;
};

TEST_F(StateFormatTest, BlocksReadAndWrittenInBothZoneForms)
{
    // Index 0 is the reference clock, and x and y are 1 and 2. For x at most 5, the full form
    // lists every finite entry of the closed zone, including the diagonal and the derived x - y
    // bound {1, 2, 10}. The minimal form keeps only {0, 1, 0}, {0, 2, 0} and {1, 0, 10}.
    const RoundTrip cases[] = {
        {"x at most 5",
         block({"0", "0"}, {{1, 0, 10}}, {"3", "0"}),
         block({"0", "0"}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 0, 10}, {1, 1, 0}, {1, 2, 10}, {2, 2, 0}}, {"3", "0"}),
         block({"0", "0"}, {{0, 1, 0}, {0, 2, 0}, {1, 0, 10}}, {"3", "0"})},
        // 3x is read as 3; -7 is "x_0 - y < -4"; the integers are not held
        // to their ranges.
        {"strict bounds, loose lines, integers out of range",
         block({"2x", "1"}, {{1, 0, 11}, {0, 2, -7}}, {"2147483647", " -2147483648"}),
         block({"2", "1"}, {{0, 0, 0}, {0, 1, 0}, {0, 2, -7}, {1, 0, 11}, {1, 1, 0}, {1, 2, 3}, {2, 2, 0}},
               {"2147483647", "-2147483648"}),
         block({"2", "1"}, {{0, 1, 0}, {0, 2, -7}, {1, 0, 11}}, {"2147483647", "-2147483648"})},
        {"x equal to y, between 2 and 3",
         block({"1", "0"}, {{1, 2, 0}, {2, 1, 0}, {1, 0, 6}, {0, 1, -4}}, {"0", "-5"}),
         block({"1", "0"},
               {{0, 0, 0}, {0, 1, -4}, {0, 2, -4}, {1, 0, 6}, {1, 1, 0}, {1, 2, 0}, {2, 0, 6}, {2, 1, 0}, {2, 2, 0}},
               {"0", "-5"}),
         block({"1", "0"}, {{0, 1, -4}, {1, 0, 6}, {1, 2, 0}, {2, 1, 0}}, {"0", "-5"})},
        // A group replaces its entry: the later, looser bound wins.
        {"entries are set, not intersected",
         block({"0", "0"}, {{1, 0, 10}, {1, 0, 20}}, {"3", "0"}),
         block({"0", "0"}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 0, 20}, {1, 1, 0}, {1, 2, 20}, {2, 2, 0}}, {"3", "0"}),
         block({"0", "0"}, {{0, 1, 0}, {0, 2, 0}, {1, 0, 20}}, {"3", "0"})},
        // A lower bound below 0 is "x >= 0", also when it is beyond the
        // range, so no clock goes negative.
        {"clamped lower bounds",
         block({"0", "0"}, {{0, 1, 2147483646}, {0, 2, 7}, {1, 0, 10}}, {"3", "0"}),
         block({"0", "0"}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 0, 10}, {1, 1, 0}, {1, 2, 10}, {2, 2, 0}}, {"3", "0"}),
         block({"0", "0"}, {{0, 1, 0}, {0, 2, 0}, {1, 0, 10}}, {"3", "0"})},
        // Bounds at and beyond the infinite one are no bound; diagonal
        // bounds above "<= 0" are "<= 0".
        {"clamped bounds",
         block({"0", "0"}, {{1, 0, 2147483646}, {2, 0, 2147483647}, {1, 1, 10}, {2, 2, 2147483646}, {0, 0, 3}},
               {"3", "0"}),
         block({"0", "0"}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 1, 0}, {2, 2, 0}}, {"3", "0"}),
         block({"0", "0"}, {{0, 1, 0}, {0, 2, 0}}, {"3", "0"})},
        // x <= 2^30 - 2, y >= 2^30, y - x <= 2^30 - 2: the closure's sums
        // reach the ends of the bound range (y's upper bound saturates to
        // none).
        {"bounds at the ends of the range",
         block({"0", "0"}, {{1, 0, 2147483644}, {0, 2, -2147483648LL}, {2, 1, 2147483644}}, {"3", "0"}),
         block({"0", "0"},
               {{0, 0, 0}, {0, 1, -4}, {0, 2, -2147483648LL}, {1, 0, 2147483644}, {1, 1, 0}, {1, 2, -4},
                {2, 1, 2147483644}, {2, 2, 0}},
               {"3", "0"}),
         block({"0", "0"}, {{0, 2, -2147483648LL}, {1, 0, 2147483644}, {2, 1, 2147483644}}, {"3", "0"})},
    };
    // Each case checks both written forms, then checks that each form read back equals the state
    // read from the request.
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalState* state = read(c.request);
        EXPECT_EQ(written(*state, 0), c.full);
        EXPECT_EQ(written(*state, 1), c.minimal);
        // Either form read back gives the same state.
        for (const std::string* form : {&c.full, &c.minimal}) {
            GlobalState* again = read(*form);
            EXPECT_TRUE(again->equals(state)) << *form;
            again->release();
        }
        state->release();
    }
}

TEST_F(StateFormatTest, LocationsAndTheDefaultsOfWhatTheBlockDoesNotCarry)
{
    // The defaults are given a meta variable, a trace id and a store flag, which the block has no
    // place for. The checks below show readState carries them into the state it returns.
    GlobalState* defaults = system().getInitialState();
    defaults->getMetaVariables()[0] = 42;
    defaults->setTraceId(9);
    defaults->setStoreFlag(1);
    // A block with no constraint group and a line after it, to show the read stops at the block's
    // last ".".
    std::istringstream in(block({"2", "1"}, {}, {"4", "-1"}) + "next\n");
    ReceivedState received = readState(in, *defaults);
    GlobalState* state = received.state;
    EXPECT_FALSE(received.emptyZone);
    // Each location line is an index into its process's template: "2" for process 0 and "1" for
    // process 1.
    EXPECT_EQ(state->getLocation(0), model->location(0, 2));
    EXPECT_EQ(state->getLocation(1), model->location(1, 1));
    EXPECT_EQ(state->getVariables()[0], 4);
    EXPECT_EQ(state->getVariables()[1], -1);
    EXPECT_EQ(state->getMetaVariables()[0], 42);
    EXPECT_EQ(state->getTraceId(), 9);
    EXPECT_EQ(state->getStoreFlag(), 1);
    // No constraint sent: the unconstrained zone, whatever the pool block held.
    const Region* zone = state->getZone();
    EXPECT_TRUE(dbm_is_unconstrained(zone->bounds(), zone->dimension()));
    EXPECT_EQ(nextLine(in), "next");
    state->release();
    defaults->release();
}

TEST_F(StateFormatTest, BoundsBeyondTheRangeAreStoredAsNoBound)
{
    // 2147483646 lies beyond the bound range, so both entries are stored as DBM_INFINITY and the
    // zone keeps no constraint.
    GlobalState* state = read(block({"0", "0"}, {{1, 0, 2147483646}, {2, 1, 2147483646}}, {"3", "0"}));
    const Region* zone = state->getZone();
    EXPECT_EQ(zone->bound(1, 0), DBM_INFINITY);
    EXPECT_EQ(zone->bound(2, 1), DBM_INFINITY);
    EXPECT_TRUE(dbm_is_unconstrained(zone->bounds(), zone->dimension()));
    state->release();
}

TEST_F(StateFormatTest, EmptyZonesAreReportedAndMarked)
{
    // Each set leaves no clock valuation. readState still returns a state, sets emptyZone, and
    // gives the state a zone that dbm_is_empty accepts, with a strict zero at (0, 0).
    const std::pair<const char*, std::vector<std::vector<long long>>> cases[] = {
        {"x >= 6 and x <= 5", {{0, 1, -12}, {1, 0, 10}}},
        {"x > 5 and x <= 5", {{0, 1, -11}, {1, 0, 10}}},
        {"x - y < 0 and y - x <= 0", {{1, 2, 1}, {2, 1, 0}}},
        {"a negative diagonal bound", {{1, 1, -1}}},
        {"x_0 - x_0 < 0", {{0, 0, 1}}},
        {"the range's two ends", {{0, 1, -2147483648LL}, {1, 0, 2147483644}}},
    };
    for (const auto& [name, constraints] : cases) {
        SCOPED_TRACE(name);
        GlobalState* defaults = system().getInitialState();
        std::istringstream in(block({"1", "1"}, constraints, {"5", "2"}) + "next\n");
        ReceivedState received = readState(in, *defaults);
        EXPECT_TRUE(received.emptyZone);
        GlobalState* state = received.state;
        const Region* zone = state->getZone();
        EXPECT_TRUE(dbm_is_empty(zone->bounds(), zone->dimension()));
        EXPECT_EQ(zone->bound(0, 0), DBM_ZERO_STRICT);
        // The rest of the block is read all the same.
        EXPECT_EQ(state->getLocation(0), model->location(0, 1));
        EXPECT_EQ(state->getVariables()[1], 2);
        EXPECT_EQ(nextLine(in), "next");
        state->release();
        defaults->release();
    }

    // x == 5 is not empty.
    GlobalState* point = read(block({"0", "0"}, {{0, 1, -10}, {1, 0, 10}}, {"3", "0"}));
    point->release();
}

struct Malformed {
    std::string request;
    const char* message;
    // The line after the one that failed.
    const char* rest;
};

TEST_F(StateFormatTest, MalformedBlocksAreRejectedAndTheirStateGoesBack)
{
    const std::string locations = "0\n0\n.\n";
    const std::string zone = locations + ".\n";
    // Each case fails on one line and leaves the following line unread, so the next line read is
    // "rest", or empty where the input ran out. Location 3 for process 0 and 2 for process 1 lie
    // outside their templates and count as inconsistent, while -1 is a bad control state.
    const Malformed cases[] = {
        {"-1\nrest\n", "Bad control state", "rest"},
        {"3\nrest\n", "State inconsistent with current system", "rest"},
        {"0\n2\nrest\n", "State inconsistent with current system", "rest"},
        {"\nrest\n", "Bad integer value", "rest"},
        {"x\nrest\n", "Bad integer value", "rest"},
        {"", "Bad integer value", ""},
        {"0\n1\nx\nrest\n", "No terminating . after control state", "rest"},
        {"0\n1\n0\nrest\n", "No terminating . after control state", "rest"},
        {"0\n1\n.\r\nrest\n", "No terminating . after control state", "rest"},
        {"0\n1\n..\nrest\n", "No terminating . after control state", "rest"},
        // A bad i leaves j unread.
        {locations + "-1\nrest\n", "Bad constraint", "rest"},
        {locations + "3\nrest\n", "State inconsistent with current system", "rest"},
        {locations + "0\n-1\nrest\n", "Bad constraint", "rest"},
        {locations + "0\n3\nrest\n", "State inconsistent with current system", "rest"},
        {locations + "1\n0\nten\nrest\n", "Bad integer value", "rest"},
        {locations + "1\n0\n10\n1\nrest\n", "No terminating . after constraint", "rest"},
        {locations + "1\n0\n10\n", "No terminating . after constraint", ""},
        {zone + "3\n", "Bad integer value", ""},
        {zone + "3\nb\nrest\n", "Bad integer value", "rest"},
        {zone + "3\n0\n0\nrest\n", "No terminating . after integer assignment", "rest"},
        {zone + "3\n0\n. \nrest\n", "No terminating . after integer assignment", "rest"},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.request);
        GlobalState* defaults = system().getInitialState();
        // Takes a state from the pool and gives it back, so the next newState is known. The check
        // below shows readState put the state it took back into the pool when it threw.
        GlobalState* pooled = system().newState();
        pooled->release();
        std::istringstream in(c.request);
        try {
            readState(in, *defaults);
            ADD_FAILURE() << "accepted";
        } catch (const ProtocolError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(nextLine(in), c.rest);
        // The state taken for the block is back in the pool.
        GlobalState* next = system().newState();
        // The same pointer again means the state taken for the failed block was released, not
        // lost.
        EXPECT_EQ(next, pooled);
        next->release();
        defaults->release();
    }
}

// A request refused for memory before its state block is read drops the
// block by its lines, so that none of them is taken for a command.
TEST(SkipState, ReadsExactlyOneWellFormedBlock)
{
    // Blocks of any size are dropped up to the integers' "." line, including lines readState would
    // refuse, such as "x" for a location or "many" for an integer.
    const std::string blocks[] = {
        block({"0"}, {}, {}),
        block({"0", "2"}, {{1, 0, 10}}, {"3"}),
        block({"1", "0", "4"}, {{0, 1, -4}, {1, 0, 10}, {2, 1, 3}}, {"-1", "0", "7"}),
        // Lines that readState would refuse are still dropped by the pattern.
        block({"x", "-3"}, {{-1, 99, 5}}, {"many", "lines"}),
    };
    for (const std::string& sent : blocks) {
        SCOPED_TRACE(sent);
        std::istringstream in(sent + "version\n");
        skipState(in);
        EXPECT_EQ(nextLine(in), "version");
    }
    // A block cut inside the constraint part: skipState reads to end of input and returns without
    // throwing.
    std::istringstream cut("0\n.\n1\n0\n");
    skipState(cut);
    EXPECT_TRUE(cut.eof());
}

TEST_F(StateFormatTest, TheTimeClockIsLeftOutOfTheFullFormOnly)
{
    // After build(true), clock index 3 is the time clock #tau, as the group {3, 0, 20} shows.
    build(true);
    // x <= 5 and #tau <= 10.
    GlobalState* state = read(block({"0", "0"}, {{1, 0, 10}, {3, 0, 20}}, {"3", "0"}));
    // The full form has no entry of index 3, while the minimal form still lists its lower bound
    // {0, 3, 0}.
    EXPECT_EQ(written(*state, 0),
              block({"0", "0"}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 0, 10}, {1, 1, 0}, {1, 2, 10}, {2, 2, 0}},
                    {"3", "0"}));
    EXPECT_EQ(written(*state, 1), block({"0", "0"}, {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {1, 0, 10}}, {"3", "0"}));
    state->release();
}

TEST_F(StateFormatTest, OnlyTheTwoZoneFormsCanBeWritten)
{
    GlobalState* state = system().getInitialState();
    // -1, 2 and 7 lie outside the two forms 0 and 1. Each raises Bug before anything is written,
    // which the empty output shows.
    for (int format : {-1, 2, 7}) {
        std::ostringstream out;
        try {
            writeState(out, *state, format);
            ADD_FAILURE() << format << " accepted";
        } catch (const Bug& error) {
            EXPECT_STREQ(error.what(), "Invalid zone format");
        }
        EXPECT_EQ(out.str(), "");
    }
    state->release();
}

} // namespace
