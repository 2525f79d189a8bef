// Every allocation of a request fails once: for each number n from the
// first allocation of the request to its last, the command loop runs the
// request with its n-th allocation failed. The request must then be
// answered as without the failure or with exactly the out-of-memory
// answer (nothing of the request read as a command), the loop must go on,
// and the requests after it must be answered as after the plain request
// or, when it was refused, as if it had never come; after a refusal the
// server holds no more memory than before. Each run starts from
// the same state: its set-up requests run uncounted.

#include "cdd/library.h"
#include "cdd/state.h"
#include "cdd/store.h"
#include "model/system/System.h"
#include "server/CommandLoop.h"
#include "server/FrontEnd.h"
#include "tests/server/allocation/FailingAllocator.h"
#include "tests/server/fixtures/StartedServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using failing_allocation::Pause;

const std::string outOfMemory =
    std::string("error\nOut of memory. See \n") + bugReportAddress + "\nfor more information.\n.\n";

const std::string greeting = "ok\n.\n";

// Collects what the loop writes; its own growth is not the server's. Room
// for a short answer is made at once, so that collecting one changes
// nothing of the live heap.
class CollectedOutput : public std::streambuf {
public:
    CollectedOutput() { text_.reserve(shortAnswer); }

    static constexpr std::size_t shortAnswer = 1 << 14;

    const std::string& text() const { return text_; }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        Pause pause;
        text_.push_back(traits_type::to_char_type(c));
        return c;
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        Pause pause;
        text_.append(text, static_cast<std::size_t>(count));
        return count;
    }

private:
    std::string text_;
};

struct Served {
    // The answers, without the greeting; room for a short one is made at
    // once, so that a short answer takes as much of the heap as none.
    std::string answers;
    int status = 0;
    std::uint64_t allocations = 0;
    bool failed = false;
};

Served serveUncounted(const std::string& requests)
{
    std::istringstream in(requests);
    CollectedOutput buffer;
    std::ostream out(&buffer);
    Served served;
    served.status = serve(in, out);
    served.answers.reserve(CollectedOutput::shortAnswer);
    served.answers.append(buffer.text(), greeting.size());
    return served;
}

// Numbers the allocations of the loop, failing the one numbered `failing`
// (0: none).
Served serveCounted(const std::string& requests, std::uint64_t failing)
{
    std::istringstream in(requests);
    CollectedOutput buffer;
    std::ostream out(&buffer);
    Served served;
    failing_allocation::startCount(failing);
    served.status = serve(in, out);
    served.allocations = failing_allocation::stopCount();
    served.failed = failing_allocation::failedOne();
    served.answers.reserve(CollectedOutput::shortAnswer);
    served.answers.append(buffer.text(), greeting.size());
    return served;
}

// The bytes of the diagram library's store: its managers (a node manager
// for each width of diagram, with its sentinel node, its table of levels,
// the unique tables of its levels and its node blocks), made on first use
// and kept until the library is done with the checker, its stacks and its
// operation caches.
std::int64_t diagramStoreBytes()
{
    if (!cdd_is_initialised())
        return 0;
    std::size_t bytes = cdd_state.diffManagers.capacity() * sizeof(cdd_manager_t*)
        + cdd_state.nodeStack.capacity() * sizeof(cdd_node_t*) + cdd_state.pairStack.capacity() * sizeof(cdd_pair_t)
        + (cdd_state.applyCache.capacity() + cdd_state.renameCache.capacity()) * sizeof(cdd_cache_entry_t);
    for (const cdd_manager_t* manager : cdd_managers()) {
        bytes += sizeof(cdd_manager_t) + manager->nodeSize + manager->blocks * CDD_BLOCK_SIZE
            + manager->tables.capacity() * sizeof(cdd_unique_table_t*);
        for (const cdd_unique_table_t* table : manager->tables) {
            if (table != nullptr)
                bytes += sizeof(cdd_unique_table_t) + table->buckets * sizeof(cdd_node_t*);
        }
    }
    return std::int64_t(bytes);
}

// What the server holds after the requests: its live heap but the
// checker's compiled code and the diagram library's store, and the states
// of the checker's pool in use (-1 without a checker). The code of every
// property checked stays with the checker, refused or not, and so do the
// diagram managers and tables made on first use.
struct Held {
    std::int64_t bytes = 0;
    std::int64_t states = -1;
};

Held heldAfter(const std::string& requests)
{
    std::istringstream in(requests);
    CollectedOutput buffer;
    std::ostream out(&buffer);
    serve(in, out);
    EXPECT_LE(buffer.text().size(), CollectedOutput::shortAnswer);
    const FrontEndState& front = frontEnd();
    const System* system = front.currentChecker ? front.currentChecker->getCompiledSystem() : nullptr;
    if (system == nullptr)
        return {failing_allocation::liveBytes() - diagramStoreBytes(), -1};
    const std::int64_t code = std::int64_t(front.currentChecker->getBuilder()->getProgram()->heldBytes());
    return {failing_allocation::liveBytes() - code - diagramStoreBytes(), std::int64_t(system->getStatesInUse())};
}

// Makes sure there is a checker, with nothing else changed: a refusal may
// drop the checker, and one may have been built before it.
const std::string settle = "getInitialState\n";

// The first lines of a text, for a message.
std::string excerpt(const std::string& text)
{
    constexpr int lines = 12;
    std::size_t end = 0;
    for (int i = 0; i < lines; ++i) {
        end = text.find('\n', end);
        if (end == std::string::npos)
            return text;
        ++end;
    }
    return end == text.size() ? text : text.substr(0, end) + "...\n";
}

// Where two texts first differ, for a message.
std::string firstDifference(const std::string& got, const std::string& expected)
{
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    const std::size_t lineStart = got.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    return "from byte " + std::to_string(at) + ", got:\n" + excerpt(got.substr(from)) + "expected:\n"
        + excerpt(expected.size() >= from ? expected.substr(from) : std::string());
}

// How a wrong answer goes wrong.
std::string shape(const std::string& answer, const std::string& plain)
{
    const std::size_t refusal = answer.find(outOfMemory);
    if (refusal == 0)
        return "the out-of-memory answer is followed by more answers";
    if (refusal != std::string::npos)
        return plain.compare(0, refusal, answer, 0, refusal) == 0
            ? "part of the plain answer comes before the out-of-memory answer"
            : "something else comes before the out-of-memory answer";
    if (answer.size() < plain.size() && plain.compare(0, answer.size(), answer) == 0)
        return "the answer is the plain one cut short";
    // Its first line of its own and, for a model message, the message three
    // lines later name the kind of wrong answer.
    std::istringstream got(answer);
    std::istringstream expected(plain);
    std::string line;
    std::string expectedLine;
    while (std::getline(got, line)) {
        if (!std::getline(expected, expectedLine) || line != expectedLine)
            break;
    }
    std::string own = line;
    for (int i = 0; i < 8; ++i)
        std::getline(got, line);
    own += " ... " + line;
    return "the answer is neither the plain one nor the out-of-memory one, but has \"" + own.substr(0, 100) + "\"";
}

struct Sweep {
    const char* name;
    // Brings the server to the state the request starts from.
    std::string setUp;
    std::string request;
    // Requests whose answers tell whether the state the request left is
    // right.
    std::string following;
};

// The runs that went wrong in one way: their numbers and the first one's
// account.
struct Fault {
    std::string kind;
    std::vector<std::uint64_t> numbers;
    std::string first;
};

void record(std::vector<Fault>& faults, const std::string& kind, std::uint64_t n, const std::string& account)
{
    for (Fault& fault : faults) {
        if (fault.kind == kind) {
            fault.numbers.push_back(n);
            return;
        }
    }
    faults.push_back({kind, {n}, account});
}

// "3-5 8" for 3, 4, 5, 8.
std::string ranges(const std::vector<std::uint64_t>& numbers)
{
    std::string text;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        text += (text.empty() ? "" : " ") + std::to_string(numbers[i]);
        if (j > i)
            text += "-" + std::to_string(numbers[j]);
        i = j + 1;
    }
    return text;
}

void runSweep(const Sweep& sweep)
{
    const auto started = std::chrono::steady_clock::now();
    const Served setUp = serveUncounted(sweep.setUp);
    ASSERT_EQ(setUp.status, 0) << setUp.answers;
    // The first run fills the caches that live as long as the process.
    serveCounted(sweep.request, 0);
    serveUncounted(sweep.setUp);
    const Served plain = serveCounted(sweep.request, 0);
    ASSERT_EQ(plain.status, 0) << plain.answers;
    ASSERT_NE(plain.answers, outOfMemory);
    const std::string afterPlain = serveUncounted(sweep.following).answers;
    serveUncounted(sweep.setUp);
    const std::string afterNone = serveUncounted(sweep.following).answers;
    std::vector<Fault> faults;
    // A recorded fault takes memory of its own: the first counts.
    faults.reserve(8);
    // As the runs below hold it, with a request that never came.
    Held held;
    {
        const Served again = serveUncounted(sweep.setUp);
        const Served failed = serveCounted("", 0);
        held = heldAfter(settle);
    }

    std::uint64_t refusals = 0;
    // Caches that live as long as the process may grow on a failure path
    // the plain request does not take; the set-up is measured again then,
    // a few times a sweep. Memory kept by the checker goes with the set-up
    // and still counts.
    int remeasured = 0;
    std::uint64_t n = 1;
    for (;; ++n) {
        Served again = serveUncounted(sweep.setUp);
        if (again.answers != setUp.answers || again.status != 0) {
            record(faults, "the set-up is answered differently", n, firstDifference(again.answers, setUp.answers));
            break;
        }
        const Served failed = serveCounted(sweep.request, n);
        if (!failed.failed)
            break;
        const bool refused = failed.status == 0 && failed.answers == outOfMemory;
        refusals += refused ? 1 : 0;
        // A refusal gives back what the request took; it may forget a
        // search or drop the checker.
        Held heldNow;
        if (refused)
            heldNow = heldAfter(settle);
        {
            const Served after = serveUncounted(sweep.following);
            const std::string& expected = refused ? afterNone : afterPlain;
            if (failed.status != 0)
                record(faults, "the loop ends", n,
                       "status " + std::to_string(failed.status) + " after:\n" + excerpt(failed.answers));
            else if (!refused && failed.answers != plain.answers)
                record(faults, shape(failed.answers, plain.answers), n, firstDifference(failed.answers, plain.answers));
            else if (after.status != 0 || after.answers != expected)
                record(faults,
                       std::string(refused ? "after the refusal" : "after the absorbed failure")
                           + " the following requests are answered differently",
                       n, firstDifference(after.answers, expected));
        }
        if (!refused || (heldNow.bytes <= held.bytes && heldNow.states == held.states))
            continue;
        if (heldNow.bytes > held.bytes && remeasured < 3) {
            ++remeasured;
            again = serveUncounted(sweep.setUp);
            held = heldAfter(settle);
        }
        if (heldNow.bytes > held.bytes)
            record(faults, "after the refusal the server holds more memory", n,
                   std::to_string(heldNow.bytes - held.bytes) + " bytes more");
        if (heldNow.states != held.states)
            record(faults, "after the refusal the pool has another count of states in use", n,
                   std::to_string(heldNow.states) + " in use, " + std::to_string(held.states) + " before");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %llu allocations, %llu refused, %.2f s\n", sweep.name,
                static_cast<unsigned long long>(plain.allocations), static_cast<unsigned long long>(refusals),
                seconds);
    EXPECT_GE(n - 1, plain.allocations) << "the runs with a failure allocated less";
    for (const Fault& fault : faults)
        ADD_FAILURE() << fault.kind << " for n = " << ranges(fault.numbers) << " of " << plain.allocations
                      << "; at n = " << fault.numbers.front() << ", " << fault.first;
}

// The lamp: one clock, two locations.
const std::string lamp = "newXMLSystem2\n"
                         "<nta>\n"
                         "<declaration>clock x;</declaration>\n"
                         "<template><name>Lamp</name>\n"
                         "<location id=\"off\"><name>Off</name><label kind=\"invariant\">x &lt;= 3</label></location>\n"
                         "<location id=\"on\"><name>On</name></location>\n"
                         "<init ref=\"off\"/>\n"
                         "<transition><source ref=\"off\"/><target ref=\"on\"/>"
                         "<label kind=\"guard\">x &gt;= 2</label></transition>\n"
                         "</template>\n"
                         "<system>system Lamp;</system>\n"
                         "</nta>\n"
                         ".\n";

// A record, an integer array, a function with a reference parameter, a
// broadcast channel, a channel array and a committed location. P
// broadcasts b to Q1 and Q2 (each receives while its v[k] < 3) and goes to
// the committed B, then sends on c[1] to one of them.
std::string richModel(const std::string& guard)
{
    return "<nta>\n"
           "<declaration>clock x;\n"
           "typedef struct { int[0, 3] a; bool f; } R;\n"
           "R r = { 1, true };\n"
           "int[0, 3] v[3] = { 0, 1, 2 };\n"
           "broadcast chan b;\n"
           "chan c[2];\n"
           "int bump(int &amp;k) { if (k &lt; 3) { k++; } return k; }\n"
           "</declaration>\n"
           "<template><name>P</name>\n"
           "<location id=\"a\"><name>A</name><label kind=\"invariant\">x &lt;= 2</label></location>\n"
           "<location id=\"b\"><name>B</name><committed/></location>\n"
           "<location id=\"c\"><name>C</name></location>\n"
           "<init ref=\"a\"/>\n"
           "<transition><source ref=\"a\"/><target ref=\"b\"/>"
           "<label kind=\"guard\">"
        + guard
        + "</label><label kind=\"synchronisation\">b!</label>"
          "<label kind=\"assignment\">r.a = bump(v[0])</label></transition>\n"
          "<transition><source ref=\"b\"/><target ref=\"c\"/>"
          "<label kind=\"synchronisation\">c[1]!</label><label kind=\"assignment\">x = 0</label></transition>\n"
          "</template>\n"
          "<template><name>Q</name><parameter>const int k</parameter>\n"
          "<location id=\"d\"><name>D</name></location>\n"
          "<location id=\"e\"><name>E</name></location>\n"
          "<location id=\"f\"><name>F</name></location>\n"
          "<init ref=\"d\"/>\n"
          "<transition><source ref=\"d\"/><target ref=\"e\"/>"
          "<label kind=\"guard\">v[k] &lt; 3</label><label kind=\"synchronisation\">b?</label>"
          "<label kind=\"assignment\">v[k] = v[k] + 1</label></transition>\n"
          "<transition><source ref=\"e\"/><target ref=\"f\"/><label kind=\"synchronisation\">c[1]?</label></transition>\n"
          "</template>\n"
          "<instantiation>Q1 = Q(1); Q2 = Q(2);</instantiation>\n"
          "<system>system P, Q1, Q2;</system>\n"
          "</nta>\n";
}

const std::string rich = "newXMLSystem2\n" + richModel("x &gt;= 1 &amp;&amp; r.f") + ".\n";

// Every setting the sweeps' answers depend on.
std::string options(int trace)
{
    return "setOptions\n"
           "order 0\n"
           "reduction 0\n"
           "representation 0\n"
           "reuse 0\n"
           "trace "
        + std::to_string(trace)
        + "\n"
          "zoneFormat 0\n"
          ".\n";
}

// Requests whose answers do not depend on what ran before them, only on
// the current model, the simulation state and, with `reuse`, the stored
// search.
std::string following(const std::string& property, const std::string& initialState, bool reuse = false)
{
    return std::string("setOptions\nreuse ") + (reuse ? "1" : "0") + "\ntrace 1\n.\n"
           "modelCheck\n"
        + property + "\n.\n"
        + "getInitialState\n"
          "getTransitions\n"
        + initialState + "version\n";
}

// The lamp's initial state: Off, x <= 3.
const std::string lampState = "0\n.\n1\n0\n6\n.\n.\n.\n";
const std::string afterLamp = following("E<> Lamp.On", lampState);

// The rich model's initial state: A, D, D, x <= 2, r.a = 1, r.f = 1,
// v = 0, 1, 2.
const std::string richState = "0\n0\n0\n.\n1\n0\n4\n.\n.\n1\n1\n0\n1\n2\n.\n";
const std::string afterRich = following("E<> P.C && Q1.F", richState);

// Constants, type names, an array of records, a two-dimensional array, a
// meta variable, an urgent channel, a function with loops, template
// parameters and local variables, an urgent location and a clock
// difference.
const std::string wide = "newXMLSystem2\n"
                           "<nta>\n"
                           "<declaration>const int N = 2;\n"
                           "typedef int[0, N] id_t;\n"
                           "typedef struct { int[0, 9] count; bool seen; } Entry;\n"
                           "Entry table[2] = { { 1, false }, { count: 2, seen: true } };\n"
                           "int[0, 3] grid[2][3] = { { 0, 1, 2 }, { 3, 2, 1 } };\n"
                           "meta int scratch;\n"
                           "clock x, y;\n"
                           "urgent chan now;\n"
                           "chan go[N + 1];\n"
                           "int sum(int &amp;r, const int n) { int i; for (i = 0; i &lt; n; i++) { r += i; } while (r &gt; 5) r--; return r; }\n"
                           "</declaration>\n"
                           "<template><name>W</name><parameter>const id_t id, clock &amp;c</parameter>\n"
                           "<declaration>int[0, 5] k;</declaration>\n"
                           "<location id=\"i\"><name>I</name><label kind=\"invariant\">c &lt;= 3</label></location>\n"
                           "<location id=\"u\"><name>U</name><urgent/></location>\n"
                           "<location id=\"d\"><name>D</name></location>\n"
                           "<init ref=\"i\"/>\n"
                           "<transition><source ref=\"i\"/><target ref=\"u\"/><label kind=\"guard\">c &gt;= 1 &amp;&amp; x - y &lt;= 2</label><label kind=\"synchronisation\">go[id]!</label><label kind=\"assignment\">table[id - 1].count = sum(k, id + 1), scratch = id, c = 0</label></transition>\n"
                           "<transition><source ref=\"u\"/><target ref=\"d\"/><label kind=\"synchronisation\">now!</label><label kind=\"assignment\">table[id - 1].seen = true</label></transition>\n"
                           "<transition><source ref=\"d\"/><target ref=\"i\"/><label kind=\"guard\">k &lt; 5 &amp;&amp; grid[id - 1][id] &gt; 0</label><label kind=\"assignment\">k++</label></transition>\n"
                           "</template>\n"
                           "<template><name>R</name>\n"
                           "<location id=\"s\"><name>S</name></location>\n"
                           "<init ref=\"s\"/>\n"
                           "<transition><source ref=\"s\"/><target ref=\"s\"/><label kind=\"synchronisation\">go[1]?</label></transition>\n"
                           "<transition><source ref=\"s\"/><target ref=\"s\"/><label kind=\"synchronisation\">go[2]?</label><label kind=\"assignment\">grid[1][2] = 0</label></transition>\n"
                           "<transition><source ref=\"s\"/><target ref=\"s\"/><label kind=\"synchronisation\">now?</label></transition>\n"
                           "</template>\n"
                           "<instantiation>W1 = W(1, x); W2 = W(2, y);</instantiation>\n"
                           "<system>system W1, W2, R;</system>\n"
                           "</nta>\n"
                           ".\n";
const std::string afterWide =
    following("E<> W1.D && W2.D", "0\n0\n0\n.\n.\n1\n0\n2\n1\n0\n1\n2\n3\n2\n1\n0\n0\n.\n");

// The upload compiles the model and builds its checker.
const std::string withChecker = options(1) + rich;
// The change of a setting drops the checker.
const std::string withoutChecker = withChecker + "setOptions\ntrace 0\n.\n" + options(1);

// After the broadcast: P in the committed B, Q1 and Q2 in E.
const std::string afterBroadcast = "1\n1\n1\n.\n0\n1\n-2\n.\n.\n1\n1\n1\n2\n3\n.\n";

// Two counters that two clocks drive apart: the search meets some 800
// states.
const std::string counters = "newXMLSystem2\n"
                             "<nta>\n"
                             "<declaration>clock x, y; int[0, 40] i, j;</declaration>\n"
                             "<template><name>T</name>\n"
                             "<location id=\"l\"><name>L</name><label kind=\"invariant\">x &lt;= 2</label></location>\n"
                             "<init ref=\"l\"/>\n"
                             "<transition><source ref=\"l\"/><target ref=\"l\"/>"
                             "<label kind=\"guard\">x &gt;= 1 &amp;&amp; i &lt; 40</label>"
                             "<label kind=\"assignment\">i++, x = 0</label></transition>\n"
                             "<transition><source ref=\"l\"/><target ref=\"l\"/>"
                             "<label kind=\"guard\">y &gt;= 1 &amp;&amp; j &lt; i</label>"
                             "<label kind=\"assignment\">j++, y = 0</label></transition>\n"
                             "</template>\n"
                             "<system>system T;</system>\n"
                             "</nta>\n"
                             ".\n";
const std::string afterCounters = following("E<> i == 40 && j == 40", "0\n.\n1\n0\n4\n.\n.\n0\n0\n.\n");

TEST(FailedAllocation, Upload)
{
    const Sweep sweeps[] = {
        // The requests of both models: one of them is current.
        {"upload", options(1) + lamp, rich, afterLamp + afterRich},
        {"upload of a model with an error", options(1) + lamp,
         "newXMLSystem2\n" + richModel("x &gt;= 1 &amp;&amp; r.g") + ".\n", afterLamp},
    };
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(sweep.name);
        runSweep(sweep);
    }
}

TEST(FailedAllocation, UploadOfAModelWithUrgencyAndClockDifferences)
{
    runSweep({"upload with urgency and clock differences", options(1) + lamp, wide, afterLamp + afterWide});
}

TEST(FailedAllocation, SyntaxCheckOfAModelWithAnError)
{
    runSweep({"syntaxCheck", options(1) + lamp,
              "syntaxCheck\n" + richModel("x &gt;= 1 &amp;&amp; r.g") + ".\n", afterLamp});
}

TEST(FailedAllocation, ModelCheckWithATrace)
{
    runSweep({"modelCheck, trace 1", withoutChecker, "modelCheck\nE<> P.C && Q1.F\n.\n", afterRich});
}

TEST(FailedAllocation, ModelCheckWithAShortestTrace)
{
    runSweep({"modelCheck, trace 2", options(2) + rich, "modelCheck\nE<> Q2.F\n.\n", afterRich});
}

// The searches of the other kinds of property, and the other stores.
TEST(FailedAllocation, ModelCheckOfOtherProperties)
{
    const std::string minimalDepthFirst = "setOptions\nrepresentation 1\nreduction 1\norder 1\n.\n";
    const Sweep sweeps[] = {
        {"modelCheck A<>", options(1) + rich, "modelCheck\nA<> Q1.F\n.\n", afterRich},
        {"modelCheck leads-to", options(1) + rich, "modelCheck\nP.B --> Q1.F\n.\n", afterRich},
        {"modelCheck deadlock, minimal zones, depth first", options(1) + minimalDepthFirst + rich,
         "modelCheck\nE<> deadlock\n.\n", afterRich},
        {"modelCheck E[]", options(1) + rich, "modelCheck\nE[] !Q1.F\n.\n", afterRich},
        {"modelCheck, fastest trace", options(3) + rich, "modelCheck\nE<> Q2.F\n.\n", afterRich},
        {"modelCheck, bit-state hashing", options(1) + "setOptions\nrepresentation 2\n.\n" + rich,
         "modelCheck\nE<> Q2.F\n.\n", afterRich},
        {"modelCheck, convex hulls", options(1) + "setOptions\nrepresentation 3\n.\n" + rich,
         "modelCheck\nA[] !Q2.F\n.\n", afterRich},
        {"modelCheck of every state, clock differences", options(1) + wide,
         "modelCheck\nA[] !(W1.D && W2.D && W1.k == 2)\n.\n", afterWide},
        {"modelCheck deadlock, clock differences", options(1) + wide, "modelCheck\nE<> deadlock\n.\n", afterWide},
        // The liveness search grows the state pool, whose lists a refusal
        // shrinks again; the query evaluates deadlock beside a clock term.
        {"modelCheck E[] of a disjunction", options(1) + rich, "modelCheck\nE[] x <= 1 || v[1] < 3\n.\n",
         afterRich},
        {"modelCheck deadlock beside a clock term", options(1) + rich,
         "modelCheck\nE<> deadlock && x > 1 || v[2] == 0\n.\n", afterRich},
        // Properties that may fail are walked over each state's zone.
        {"modelCheck of a property that may fail", options(1) + rich,
         "modelCheck\nE<> (x < 1 || v[r.a] > 5) && Q1.F\n.\n", afterRich},
        {"modelCheck E[] of a property that may fail", options(1) + rich,
         "modelCheck\nE[] x <= 1 || v[r.a + 1] < 3\n.\n", afterRich},
        {"modelCheck leads-to of a property that may fail", options(1) + rich,
         "modelCheck\nP.B --> x < 2 || v[r.a + 1] == 0\n.\n", afterRich},
        {"modelCheck A<> of a property that may fail, depth first", options(1) + "setOptions\norder 1\n.\n" + rich,
         "modelCheck\nA<> x > 1 && v[r.a + 1] == 0 || Q1.F\n.\n", afterRich},
        {"modelCheck deadlock in a property that may fail", options(1) + rich,
         "modelCheck\nE<> deadlock && x > 1 || v[r.a + 1] == 0\n.\n", afterRich},
        {"modelCheck reusing the stored search", options(1) + "setOptions\nreuse 1\n.\n" + rich
             + "modelCheck\nE<> P.B\n.\n", "modelCheck\nE<> Q2.F\n.\n",
         following("E<> P.C && Q1.F", richState, true)},
    };
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(sweep.name);
        runSweep(sweep);
    }
}

// The stores and the trace grow while they are filled.
TEST(FailedAllocation, ModelCheckOfManyStates)
{
    runSweep({"modelCheck of many states", options(1) + counters, "modelCheck\nA[] i + j < 79\n.\n", afterCounters});
}

TEST(FailedAllocation, GetInitialState)
{
    runSweep({"getInitialState", withoutChecker, "getInitialState\n", afterRich});
}

// With the checker, and without it: then the command builds it first.
TEST(FailedAllocation, GetTransitionsAndGetSuccessor)
{
    const std::string transitions = "getTransitions\n" + richState;
    const std::string successor = "getSuccessor\n" + richState + "3\n0\n1\n1\n1\n2\n1\n.\n";
    const Sweep sweeps[] = {
        {"getTransitions", withChecker, transitions, afterRich},
        {"getTransitions, no checker", withoutChecker, transitions, afterRich},
        // Off with x <= 1 sent: the guard x >= 2 is out of reach.
        {"getTransitions, deadlocked", options(1) + lamp, "getTransitions\n0\n.\n1\n0\n2\n.\n.\n.\n", afterLamp},
        {"getSuccessor", withChecker, successor, afterRich},
        {"getSuccessor, no checker", withoutChecker, successor, afterRich},
    };
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(sweep.name);
        runSweep(sweep);
    }
}

TEST(FailedAllocation, StartState)
{
    runSweep({"startState", withChecker, "startState\n" + afterBroadcast, afterRich});
}

TEST(FailedAllocation, SetOptions)
{
    runSweep({"setOptions", withChecker, "setOptions\norder 1\nreduction 1\ntrace 2\nzoneFormat 1\n.\n", afterRich});
}

// Runs the server on `input` with its allocation numbered `failing`
// failed (counted from its start), or, with a `fault`, doing what
// FailingAtStartUp.cpp names by it.
testing_server::Started startFailing(std::uint64_t failing, const std::string& input, const char* fault = nullptr)
{
    const std::string number = std::to_string(failing);
    return testing_server::startServer(VAKORU_SERVER, input, [&number, fault] {
        return setenv("LD_PRELOAD", VAKORU_FAILING_AT_START_UP, 1) == 0 &&
               setenv("VAKORU_FAILING_ALLOCATION", number.c_str(), 1) == 0 &&
               (fault == nullptr || setenv("VAKORU_START_UP_FAULT", fault, 1) == 0);
    });
}

// The allocations of a server that greets and ends at once.
std::uint64_t allocationsOfAStart()
{
    const testing_server::Started plain = startFailing(std::numeric_limits<std::uint64_t>::max(), "");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.output, greeting);
    const std::string counted = "allocations: ";
    if (plain.errors.compare(0, counted.size(), counted) != 0) {
        ADD_FAILURE() << plain.errors;
        return 0;
    }
    return std::stoull(plain.errors.substr(counted.size()));
}

// Every allocation the server makes before it greets fails once: it then
// ends with status 1 and one line on standard error, never by a signal.
// A failure after the greeting is a refused request.
TEST(FailedAllocation, StartUp)
{
    const std::uint64_t allocations = allocationsOfAStart();
    std::uint64_t before = 0;
    for (std::uint64_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        const testing_server::Started started = startFailing(n, "version\n");
        if (started.output.empty()) {
            EXPECT_EQ(started.status, 1);
            EXPECT_EQ(started.errors, "Out of memory at start-up\n");
            before = n;
        } else {
            EXPECT_EQ(started.status, 0) << started.errors;
            EXPECT_EQ(started.output.compare(0, greeting.size(), greeting), 0) << started.output;
        }
    }
    std::printf("start-up: %llu allocations, %llu before the greeting\n",
                static_cast<unsigned long long>(allocations), static_cast<unsigned long long>(before));
    EXPECT_GT(before, 0u);
}

// Where memory did not fail, a terminate before the greeting is not blamed
// on it: a pure virtual call or a bare `throw;` in place of any allocation
// of the start ends the server by the usual abort. Where an allocation
// failed and the std::bad_alloc found no memory for itself, the server
// ends with the line, never by a signal.
TEST(FailedAllocation, TerminateAtStartUp)
{
    const std::uint64_t allocations = allocationsOfAStart();
    ASSERT_GT(allocations, 0u);
    const std::string usual = "terminate called without an active exception\n";
    for (std::uint64_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        for (const char* fault : {"pure virtual", "rethrow"}) {
            SCOPED_TRACE(fault);
            const testing_server::Started started = startFailing(n, "version\n", fault);
            EXPECT_EQ(started.signal, SIGABRT) << started.errors;
            EXPECT_EQ(started.output, "");
            EXPECT_NE(started.errors.find(usual), std::string::npos) << started.errors;
            EXPECT_EQ(started.errors.find("Out of memory"), std::string::npos) << started.errors;
        }
        const testing_server::Started started = startFailing(n, "version\n", "exception objects");
        ASSERT_EQ(started.signal, 0) << started.errors;
        if (started.output.empty()) {
            EXPECT_EQ(started.status, 1);
            EXPECT_EQ(started.errors, "Out of memory at start-up\n");
        } else {
            EXPECT_EQ(started.status, 0) << started.errors;
            EXPECT_EQ(started.output.compare(0, greeting.size(), greeting), 0) << started.output;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    shutDownFrontEnd();
    return status;
}

