/*
 * Checks how a Process marks locations that close cycles, how it files its edges and per-location
 * channel sets, and how SyncBitSet and the printed form behave. Each test builds a model through
 * HandBuiltModel and reads the results only after finish. ReferenceMarking is a plain recursive
 * walk that gives the expected marks for small graphs. Where that walk skips cycles, the expected
 * marks come from storemarks::unstoredCycles. Tests register channels through static ChannelInfo
 * calls, so the fixture clears the shared tables before and after each test.
 */
#include "tests/model/HandBuiltModel.h"
#include "tests/model/StoreMarkCheck.h"

#include "model/system/SyncBitSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>

namespace {

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override { clearTables(); }
    void TearDown() override { clearTables(); }
};

// Sign convention for Edge::sync: zero is an internal edge, a positive value sends on the channel
// with that number and a negative value receives on it.
constexpr int internal = 0;
constexpr int sends = 1;    // on channel 1
constexpr int receives = -1; // on channel 1

// from and to index the single process's locations, so they must lie in 0..n-1.
struct Edge {
    int from;
    int to;
    int sync;
};

// One process P with n locations L0 ... (initial L0) and these edges.
std::unique_ptr<HandBuiltModel> processWith(int n, const std::vector<Edge>& edges)
{
    std::vector<std::string> names;
    for (int l = 0; l < n; ++l) {
        std::string name = "L";
        name += std::to_string(l);
        names.push_back(name);
    }
    // One process named P; location 0 (L0) is its initial location.
    auto model = std::make_unique<HandBuiltModel>(std::vector<ProcessSpec>{{"P", names}});
    for (const Edge& e : edges)
        model->edge(0, e.from, e.to, e.sync);
    // Marks and edge lists are read only after finish, so every edge has to be added before this
    // call.
    model->finish();
    return model;
}

// The marks of that process.
std::vector<bool> marksOf(int n, const std::vector<Edge>& edges)
{
    // The model must stay alive while isMarked is read, because the process belongs to it; it is
    // destroyed on return.
    std::unique_ptr<HandBuiltModel> model = processWith(n, edges);
    std::vector<bool> marks;
    for (int l = 0; l < n; ++l)
        marks.push_back(model->processes[0]->isMarked(l));
    return marks;
}

// The cycle marking written the direct way: an n x n matrix of edge kinds
// and a recursive walk that keeps the path as a list, most recent first.
class ReferenceMarking {
public:
    // Builds the edge-kind matrix, then walks from location 0, so locations that cannot be reached
    // from 0 are never visited and stay unmarked.
    ReferenceMarking(int n, const std::vector<Edge>& edges)
        : marks(size_t(n), false), kinds_(size_t(n), std::vector<int>(size_t(n), 0)), visited_(size_t(n), false)
    {
        // Cell kinds are 0 for no edge, 1 for a send, 2 for receives only and 3 for internal. A
        // send overrides everything, an internal edge overrides a receive, and a receive fills
        // only an empty cell. For example, receive then send on 0->1 gives 2 and then 1, while
        // internal then receive gives 3 and then stays 3.
        for (const Edge& e : edges) {
            int& cell = kinds_[size_t(e.from)][size_t(e.to)];
            if (e.sync == 0)
                cell = cell == 1 ? 1 : 3;
            else if (e.sync < 0)
                cell = cell == 0 ? 2 : cell;
            else
                cell = 1;
        }
        path_.push_front(0);
        step();
    }

    std::vector<bool> marks;

private:
    void step()
    {
        int l = path_.front();
        // Each location is expanded once. An edge into a location that was already visited but is
        // not on the current path judges no cycle.
        if (visited_[size_t(l)])
            return;
        visited_[size_t(l)] = true;
        // A self-loop counts as a cycle on its own; a receiving self-loop (kind 2) leaves the
        // location unmarked.
        if (kind(l, l) == 1 || kind(l, l) == 3)
            marks[size_t(l)] = true;
        for (int m = 0; m < int(kinds_.size()); ++m) {
            if (m == l || kind(l, m) == 0)
                continue;
            auto older = std::find(path_.begin(), path_.end(), m);
            bool inPath = older != path_.end();
            // m is pushed before either branch so that the path always ends at the edge being
            // followed; the pop below restores it for the next neighbour.
            path_.push_front(m);
            if (!inPath) {
                step();
            } else {
                // The copy runs from the new m back to its older occurrence, and is then reversed
                // into forward order. For A -> B -> A the path is [0, 1, 0] from front to back, so
                // the cycle is [0, 1, 0].
                std::vector<int> cycle(path_.begin(), std::next(older));
                std::reverse(cycle.begin(), cycle.end());
                bool send = false;
                bool receive = false;
                bool covered = false;
                // Starting at 1 makes every step a pair of consecutive locations. Because cycle[0]
                // equals the last entry, each location on the cycle is checked for a mark exactly
                // once.
                for (size_t k = 1; k < cycle.size(); ++k) {
                    send = send || kind(cycle[k - 1], cycle[k]) == 1;
                    receive = receive || kind(cycle[k - 1], cycle[k]) == 2;
                    covered = covered || marks[size_t(cycle[k])];
                }
                // The entry m is marked unless a location on the cycle already carries a mark, or
                // the cycle receives without any send. A cycle of only internal edges has neither,
                // so it is marked.
                if (!covered && !(receive && !send))
                    marks[size_t(m)] = true;
            }
            path_.pop_front();
        }
    }

    int kind(int a, int b) const { return kinds_[size_t(a)][size_t(b)]; }

    std::vector<std::vector<int>> kinds_;
    std::vector<bool> visited_;
    std::list<int> path_;
};

TEST_F(ProcessTest, CycleMarks)
{
    // Registers the channel that the sync values 1 and -1 refer to.
    ChannelInfo::addChannel(false, false, "c", 0);
    struct Case {
        const char* name;
        int n;
        std::vector<Edge> edges;
        std::vector<bool> marks;
    } cases[] = {
        {"an internal self-loop", 1, {{0, 0, internal}}, {true}},
        {"a receiving self-loop", 1, {{0, 0, receives}}, {false}},
        {"A -> B -> A marks the entry", 2, {{0, 1, internal}, {1, 0, internal}}, {true, false}},
        {"a receiving cycle", 2, {{0, 1, receives}, {1, 0, receives}}, {false, false}},
        {"a receiving cycle with one send", 2, {{0, 1, receives}, {1, 0, sends}}, {true, false}},
        {"a receive and an internal edge", 2, {{0, 1, receives}, {1, 0, internal}}, {false, false}},
        {"a send beside a receive on one pair", 2, {{0, 1, receives}, {0, 1, sends}, {1, 0, receives}},
         {true, false}},
        {"a cycle covered by an inner mark", 3, {{0, 1, internal}, {1, 1, internal}, {1, 0, internal}},
         {false, true, false}},
        {"unreachable locations stay clear", 3, {{1, 1, internal}, {2, 1, internal}, {1, 2, internal}},
         {false, false, false}},
        {"no edges", 2, {}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(marksOf(c.n, c.edges), c.marks);
        // Both implementations must agree on these cases: none of them contains a cycle that the
        // reference walk skips.
        EXPECT_EQ(ReferenceMarking(c.n, c.edges).marks, c.marks);
    }
}

// Cycles the walk from the initial location never judges, or judges
// covered by a mark that lies on another cycle, get a mark of their own:
// the location of the cycle that the walk entered first.
TEST_F(ProcessTest, CycleMarksCoverTheCyclesTheWalkMisses)
{
    ChannelInfo::addChannel(false, false, "c", 0);
    struct Case {
        const char* name;
        int n;
        std::vector<Edge> edges;
        std::vector<bool> walk;
        std::vector<bool> marks;
    } cases[] = {
        // 0 -> 1 -> 2 -> 3 -> 0 receives and is left to the sender; the
        // edge 1 -> 3 meets a visited location, and 0 -> 1 -> 3 -> 0 runs
        // on its own.
        {"a cycle through a location visited on another branch", 4,
         {{2, 3, receives}, {3, 0, internal}, {1, 3, internal}, {1, 2, internal}, {0, 1, internal}},
         {false, false, false, false},
         {true, false, false, false}},
        // 2 -> 0 closes 0 -> 1 -> 2 -> 0, covered by the self-loop at 1;
        // 0 -> 2 -> 0 is not.
        {"a cover that lies on another cycle", 3,
         {{0, 1, internal}, {1, 1, internal}, {1, 2, internal}, {2, 0, internal}, {0, 2, internal}},
         {false, true, false},
         {true, true, false}},
    };
    // The reference walk and Process are checked separately, because here Process must add a mark
    // that the walk does not give.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReferenceMarking(c.n, c.edges).marks, c.walk);
        EXPECT_EQ(marksOf(c.n, c.edges), c.marks);
    }
}

// The walk's marks are kept; marks are added only where a cycle that must
// be covered escaped them, and then no such cycle is left.
TEST_F(ProcessTest, CycleMarksCoverEveryCycleAndKeepTheWalksMarksWhereTheyDo)
{
    ChannelInfo::addChannel(false, false, "c", 0);
    ChannelInfo::addChannel(false, false, "d", 0);
    // A fixed seed draws the same 3000 graphs on every run, so a failure traced as "graph k" can
    // be reproduced.
    std::mt19937 random(13);
    int repaired = 0;
    for (int graph = 0; graph < 3000; ++graph) {
        int n = 1 + int(random() % 8);
        // Between 0 and 3n edges, with syncs in -2..2 that cover both registered channels and
        // internal edges.
        int count = int(random() % unsigned(3 * n + 1));
        std::vector<Edge> edges;
        for (int k = 0; k < count; ++k)
            edges.push_back({int(random() % unsigned(n)), int(random() % unsigned(n)), int(random() % 5) - 2});
        SCOPED_TRACE("graph " + std::to_string(graph));

        std::unique_ptr<HandBuiltModel> model = processWith(n, edges);
        const Process& process = *model->processes[0];

        std::vector<bool> walk = ReferenceMarking(n, edges).marks;
        std::vector<bool> marks;
        for (int l = 0; l < n; ++l) {
            marks.push_back(process.isMarked(l));
            // Every mark the reference walk sets must survive in Process.
            ASSERT_TRUE(marks.back() || !walk[size_t(l)]) << "the walk's mark on " << l << " was dropped";
        }
        for (const std::vector<int>& cycle : storemarks::unstoredCycles(process))
            ADD_FAILURE() << "no mark on " << storemarks::cycleText(cycle);
        // When the walk's own marks leave no cycle uncovered, Process must add nothing. Otherwise
        // the graph is counted as repaired.
        if (storemarks::unstoredCycles(process, &walk).empty())
            ASSERT_EQ(marks, walk);
        else
            ++repaired;
    }
    // The draw must hold graphs whose walk misses a cycle.
    EXPECT_GT(repaired, 50);
}

TEST_F(ProcessTest, LongChainsAreMarkedWithoutDeepRecursion)
{
    // With 65535 locations, a walk that recursed once per location would nest about that many
    // calls. Each back edge closes one cycle, whose entry (the target) is the only mark.
    constexpr int n = 65535;
    // A chain with a back edge to its start, then one to its middle.
    for (int target : {0, 30000}) {
        std::vector<Edge> edges;
        for (int l = 0; l + 1 < n; ++l)
            edges.push_back({l, l + 1, internal});
        edges.push_back({n - 1, target, internal});
        std::vector<bool> marks = marksOf(n, edges);
        EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 1);
        EXPECT_TRUE(marks[size_t(target)]);
    }
}

TEST_F(ProcessTest, AnalyseFilesEdgesAndChannelSets)
{
    // addChannel takes the urgent flag, then the broadcast flag. Bits in the sync sets are indexed
    // by channel number minus one.
    int urgent = ChannelInfo::addChannel(true, false, "c", 0);
    int urgentBroadcast = ChannelInfo::addChannel(true, true, "b", 0);
    int plain = ChannelInfo::addChannel(false, false, "d", 0);
    HandBuiltModel model({{"P", {"S", "T"}}});
    Transition* receiveUrgent = model.edge(0, 0, 1, -urgent);
    Transition* sendBroadcast = model.edge(0, 0, 1, urgentBroadcast);
    model.edge(0, 0, 1, -urgentBroadcast);
    Transition* sendPlain = model.edge(0, 1, 0, plain);
    model.finish();
    Process& process = *model.processes[0];

    // Run twice: the second analysis rebuilds the same lists.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const ControlState* s = model.location(0, 0);
        const ControlState* t = model.location(0, 1);
        EXPECT_EQ(process.getOutgoing(0).size(), 3u);
        EXPECT_EQ(process.getIncoming(1).size(), 3u);
        EXPECT_EQ(process.getOutgoing(1).size(), 1u);
        EXPECT_EQ(process.getIncoming(0).front().get(), sendPlain);
        EXPECT_EQ(receiveUrgent->getProcess(), &process);

        // The expectations show that S's sets record the receive on the urgent channel, but
        // neither side of the urgent broadcast.
        EXPECT_TRUE(s->getSyncs().hasReceive(urgent - 1));
        EXPECT_TRUE(s->getUrgentSyncs().hasReceive(urgent - 1));
        EXPECT_FALSE(s->getSyncs().hasSend(urgent - 1));
        EXPECT_FALSE(s->getSyncs().hasReceive(urgentBroadcast - 1));
        EXPECT_FALSE(s->getSyncs().hasSend(urgentBroadcast - 1));
        EXPECT_EQ(s->getUrgentEdges(), std::vector<Transition*>{receiveUrgent});
        EXPECT_EQ(s->getUrgentBroadcastSenders(), std::vector<Transition*>{sendBroadcast});

        EXPECT_TRUE(t->getSyncs().hasSend(plain - 1));
        EXPECT_FALSE(t->getUrgentSyncs().any());
        EXPECT_TRUE(t->getUrgentEdges().empty());
        // S -> T -> S contains the plain send, so its entry S is marked.
        EXPECT_TRUE(process.isMarked(0));
        EXPECT_FALSE(process.isMarked(1));
        // Re-analysing at the end of the first pass lets the second pass confirm that the lists
        // are rebuilt rather than appended to: the counts stay at 3.
        process.analyse();
    }
}

TEST_F(ProcessTest, SyncBitSets)
{
    auto receiving = [](int bit) {
        SyncBitSet set(41);
        set.addReceive(bit);
        return set;
    };
    auto sending = [](int bit) {
        SyncBitSet set(41);
        set.addSend(bit);
        return set;
    };
    // Sizes 41, 32 and 0 give 2, 1 and 0 words, which fits 32 channels per word.
    EXPECT_EQ(SyncBitSet(41).words(), 2u);
    EXPECT_EQ(SyncBitSet(32).words(), 1u);
    EXPECT_EQ(SyncBitSet(0).words(), 0u);
    EXPECT_TRUE(receiving(0).canSynchronise(sending(0)));
    EXPECT_TRUE(sending(40).canSynchronise(receiving(40)));
    EXPECT_FALSE(receiving(40).canSynchronise(receiving(40)));
    // Bits 3 and 35 sit at the same position in different words and must not match.
    EXPECT_FALSE(receiving(3).canSynchronise(sending(35)));
    EXPECT_FALSE(SyncBitSet(41).any());
    EXPECT_TRUE(sending(40).any());

    SyncBitSet set = receiving(33);
    set.removeReceive(33);
    set.addSend(1);
    set.removeSend(1);
    EXPECT_FALSE(set.any());
}

TEST_F(ProcessTest, PrintedForm)
{
    HandBuiltModel model({{"P", {"A", "B"}}});
    model.location(0, 0)->setInvariant(clockTerm(1, 0, 3, false), "x<=3");
    model.edge(0, 0, 0);
    model.edge(0, 0, 1);
    model.finish();
    std::ostringstream out;
    model.processes[0]->print(out);
    // A is marked because of its self-loop, and the marked location is printed between plus signs.
    // Edges without a guard, sync or update text print as g, tau and u.
    EXPECT_EQ(out.str(),
              "Process: P\n"
              "  Process with 2 states.\n"
              "States:\n"
              "  +A+ { x<=3}\n\n"
              "  B { }\n\n"
              "Transitions: \n"
              "  P.A->P.A { g, tau, u }\n"
              "  P.A->P.B { g, tau, u }\n"
              "\n");
}

} // namespace
