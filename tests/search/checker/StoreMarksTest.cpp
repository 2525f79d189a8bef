// The state-space reduction leaves states unstored, which is safe only
// when every cycle of the search passes through a stored state. Each check
// here runs with a budget of successors, so that a search that goes round
// an unstored cycle for ever fails instead of hanging; verdicts under the
// reductions must be those of the search that stores every state.
#include "tests/Sanitized.h"
#include "tests/model/StoreMarkCheck.h"
#include "tests/search/checker/CountedCheck.h"
#include "tests/search/oracle/RandomModels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using counted::check;
using counted::Outcome;
using counted::Search;

const char* verdictText(int verdict) { return verdict == SATISFIED ? "2" : "3"; }

// A -> B and back through C: T1 can run 0 -> 1 -> 3 -> 0 on its own, a
// cycle the marking walk never looks at; 0 -> 1 -> 2 -> 3 -> 0 needs a
// send on c that nobody makes.
const char smallest[] = "chan c;\n"
                        "process T0() { state l0, l3; init l0; trans l0 -> l3 { }; }\n"
                        "process T1() { state l0, l1, l2, l3; init l0;\n"
                        "  trans l2 -> l3 { sync c?; }, l3 -> l0 { }, l1 -> l3 { }, l1 -> l2 { }, l0 -> l1 { }; }\n"
                        "system T0, T1;\n";
// The same with every location committed: conservative reduction then
// leaves every successor unstored that the marks allow.
const char smallestCommitted[] = "chan c;\n"
                                 "process T0() { state l0, l3; commit l0, l3; init l0; trans l0 -> l3 { }; }\n"
                                 "process T1() { state l0, l1, l2, l3; commit l0, l1, l2, l3; init l0;\n"
                                 "  trans l2 -> l3 { sync c?; }, l3 -> l0 { }, l1 -> l3 { }, l1 -> l2 { }, l0 -> l1 { }; }\n"
                                 "system T0, T1;\n";
// A sender that waits for an acknowledgement or times out after 5.
const char timeout[] = "clock x; chan ack;\n"
                       "process Sender() { state Idle, Sent { x <= 5 }, Acked, Done; init Idle;\n"
                       "  trans Idle -> Sent { assign x := 0; }, Sent -> Acked { sync ack?; }, Acked -> Done { },\n"
                       "        Done -> Idle { }, Sent -> Done { guard x >= 5; }; }\n"
                       "process Medium() { state Ready, Spent; init Ready; trans Ready -> Spent { sync ack!; }; }\n"
                       "system Sender, Medium;\n";

struct Row {
    const char* model;
    const char* property;
    int verdict;
};

// Verdicts argued by hand. In the smallest network T1 can cycle for ever,
// and T0 at l3 with T1 at l2 (no sender for c) is deadlocked; without
// invariants time may also pass for ever anywhere. The sender can always
// go round Idle -> Sent -> Done -> Idle, leaves Sent by x = 5 and may wait
// for ever in Idle or Acked.
const Row rows[] = {
    {smallest, "A[] true", SATISFIED},
    {smallest, "E<> T1.l2 and T0.l3", SATISFIED},
    {smallest, "A[] not deadlock", NOT_SATISFIED},
    {smallest, "E[] not T1.l2", SATISFIED},
    {smallest, "A<> T1.l2", NOT_SATISFIED},
    {smallest, "T1.l1 --> T1.l0", NOT_SATISFIED},
    {smallestCommitted, "A[] true", SATISFIED},
    {smallestCommitted, "A[] not deadlock", NOT_SATISFIED},
    {smallestCommitted, "E[] not T1.l2", SATISFIED},
    {smallestCommitted, "A<> T1.l2", NOT_SATISFIED},
    {timeout, "A[] not deadlock", SATISFIED},
    {timeout, "A[] Sender.Sent imply x <= 5", SATISFIED},
    {timeout, "E<> Sender.Acked", SATISFIED},
    {timeout, "E[] not Sender.Acked", SATISFIED},
    {timeout, "A<> Sender.Done", NOT_SATISFIED},
    {timeout, "Sender.Sent --> Sender.Done or Sender.Acked", SATISFIED},
    {timeout, "Sender.Sent --> Sender.Done", NOT_SATISFIED},
};

TEST(StoreMarks, HandArguedVerdictsUnderEveryReduction)
{
    constexpr long budget = 20000;
    for (const Row& row : rows) {
        ParsedModel model(row.model);
        for (int order : {0, 1, 2})
            for (int representation : {0, 1, 2, 3}) {
                const Outcome unreduced = check(model, row.property, {order, representation, 0}, budget);
                for (int reduction : {0, 1, 2}) {
                    const Search search{order, representation, reduction};
                    SCOPED_TRACE(std::string(row.property) + search.text() + "\n" + row.model);
                    const Outcome reduced = check(model, row.property, search, budget);
                    if (representation < 2)
                        EXPECT_EQ(reduced.answer, verdictText(row.verdict));
                    else
                        EXPECT_EQ(reduced.answer, unreduced.answer);
                }
            }
    }
}

// prefix followed by the number.
std::string named(const char* prefix, int number)
{
    std::string name = prefix;
    name += std::to_string(number);
    return name;
}

// Two or three processes of up to six locations, with internal, sending
// and receiving edges on two channels, committed locations and a clock.
std::string drawNetwork(oracle::Random& random, std::vector<int>& locationCounts)
{
    const int processes = random.between(2, 3);
    std::string text = "clock x; chan c, d;\n";
    locationCounts.clear();
    for (int p = 0; p < processes; ++p) {
        const int n = random.between(2, 6);
        locationCounts.push_back(n);
        text.append("process ").append(named("P", p)).append("() { state ");
        std::vector<std::string> committed;
        for (int l = 0; l < n; ++l) {
            text.append(l ? ", " : "").append(named("L", l));
            if (random.chance(15))
                text.append(" { x <= ").append(std::to_string(random.between(1, 3))).append(" }");
            if (l > 0 && random.chance(15))
                committed.push_back(named("L", l));
        }
        text += ";";
        for (size_t k = 0; k < committed.size(); ++k)
            text += (k ? ", " : " commit ") + committed[k] + (k + 1 == committed.size() ? ";" : "");
        text += " init L0;";
        const int edges = random.between(1, 2 * n + 1);
        for (int e = 0; e < edges; ++e) {
            text += e ? ",\n  " : "\n  trans ";
            const int source = random.below(n);
            const int target = random.below(n);
            text.append(named("L", source)).append(" -> ").append(named("L", target)).append(" { ");
            if (random.chance(20))
                text.append("guard x >= ").append(std::to_string(random.between(1, 2))).append("; ");
            const int sync = random.below(10);
            if (sync < 4)
                text += std::string("sync ") + (sync % 2 ? "d" : "c") + (sync < 2 ? "!" : "?") + "; ";
            if (random.chance(25))
                text += "assign x := 0; ";
            text += "}";
        }
        text += ";\n}\n";
    }
    text += "system P0";
    for (int p = 1; p < processes; ++p)
        text.append(", ").append(named("P", p));
    return text + ";\n";
}

std::vector<std::string> drawProperties(oracle::Random& random, const std::vector<int>& locationCounts)
{
    // One draw a statement, so that the draws come in a fixed order.
    std::vector<std::string> locations;
    for (int p : {0, 1, 1, 0, 0, 1}) {
        locations.push_back(named("P", p).append(".").append(named("L", random.below(locationCounts[size_t(p)]))));
    }
    return {"A[] not deadlock", "E<> " + locations[0] + " and " + locations[1], "E[] not " + locations[2],
            "A<> " + locations[3], locations[4] + " --> " + locations[5]};
}

// Drawn networks: every cycle that a process can run through on its own or
// while sending passes through a marked location, and the reductions give
// the unreduced verdicts within a budget of successors and within three
// times the distinct transitions they walk (a state left unstored is
// explored at most once unstored depth first, twice breadth first, and
// then stored; a leads-to property runs two searches). Fewer networks
// under the sanitizers, where each check costs about a hundred times more.
TEST(StoreMarks, DrawnNetworksAnswerAsWithoutReduction)
{
    constexpr long budget = 100000;
    const int networks = testing_build::sanitized ? 60 : 600;
    oracle::Random random(37);
    for (int drawn = 0; drawn < networks; ++drawn) {
        std::vector<int> locationCounts;
        const std::string text = drawNetwork(random, locationCounts);
        const std::vector<std::string> properties = drawProperties(random, locationCounts);
        SCOPED_TRACE("network " + std::to_string(drawn) + "\n" + text);
        ParsedModel model(text);
        {
            Options options = makeOptions();
            ModelChecker checker(&model.parsed, &options);
            for (const ProcessHandle& process : checker.getSystem()->getProcesses())
                for (const std::vector<int>& cycle : storemarks::unstoredCycles(*process))
                    ADD_FAILURE() << process->getName() << ": no mark on " << storemarks::cycleText(cycle);
        }
        for (const std::string& property : properties)
            for (int order : {0, 1})
                for (int representation : {0, 1}) {
                    const Outcome unreduced = check(model, property, {order, representation, 0}, budget);
                    ASSERT_TRUE(counted::answered(unreduced)) << property;
                    for (int reduction : {1, 2}) {
                        const Search search{order, representation, reduction};
                        SCOPED_TRACE(property + search.text());
                        const Outcome reduced = check(model, property, search, budget);
                        EXPECT_EQ(reduced.answer, unreduced.answer);
                        const long searches = property.find("-->") != std::string::npos ? 2 : 1;
                        EXPECT_LE(reduced.successors, searches * (3 * reduced.distinct + 8))
                            << reduced.successors << " successors, " << reduced.distinct << " distinct";
                    }
                }
    }
}

} // namespace
