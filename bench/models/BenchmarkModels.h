#ifndef BENCH_MODELS_BENCHMARK_MODELS_H
#define BENCH_MODELS_BENCHMARK_MODELS_H

// Generators of the classic timed-automata benchmarks as XML model
// documents, each with its textbook properties and their known verdicts.
// Process names are those of the instantiation (P1 = P(1);), counted from
// 1, so properties read "P1.req --> P1.wait".

#include <string>
#include <vector>

namespace models {

struct Property {
    // The query text, one line.
    std::string text;
    // The known verdict: true for satisfied.
    bool holds;
};

struct BenchmarkModel {
    // The family and size, for example "fischer-6".
    std::string name;
    std::string document;
    std::vector<Property> properties;
};

// Fischer's mutual exclusion for `processes` processes (at least 2): a
// process requests with x <= k as its invariant and enters the critical
// section after x > waitBound. Mutual exclusion holds iff waitBound >= k;
// there is no deadlock and P1.req --> P1.wait holds either way.
BenchmarkModel fischer(int processes, int k, int waitBound);

// Fischer's protocol with k = wait_bound = 2 and properties over the
// processes' own clocks: a process stays in req at most 2 time units, and
// P1 and P2 are never both in cs, whatever their clocks read.
BenchmarkModel fischerTemplateClocks(int processes);

// The train-gate controller for `trains` trains (at least 2): trains
// approach, may be stopped, and cross; the gate keeps a queue of the
// stopped trains. At most one train crosses, Train1.Appr --> Train1.Cross,
// the queue never overflows but can fill, and there is no deadlock.
BenchmarkModel trainGate(int trains);

// CSMA/CD for `stations` stations (at least 2) on one bus: messages take
// 808 time units, the signal 26 to propagate. A collision is always
// detected: two stations never both transmit for 52 time units or more;
// collisions do happen; there is no deadlock.
BenchmarkModel csmaCd(int stations);

// The FDDI token ring for `stations` stations (at least 2): each holds
// the token for 20 time units of synchronous traffic and, while its token
// rotation timer is below 50 per station, for asynchronous traffic. At
// most one station holds the token and there is no deadlock.
BenchmarkModel fddi(int stations);

// `clocks` processes (at least 2) of one location each, the i-th with its
// own clock reset exactly at the i-th odd prime (3, 5, 7, 11, 13, ...): one
// discrete state with many unrelated zones. P1.x never exceeds 3, there is
// no deadlock, and P1.x == 3 and P2.x == 5 at time 15.
BenchmarkModel independentClocks(int clocks);

// One process of one location whose clock x is reset exactly every 2 time
// units while its clock y is never reset: the liveness search's front
// stack holds y's zones up to `bound` (at least 1) in one discrete state.
// x never exceeds 2, and y reaches the bound on every path.
BenchmarkModel resetAndWait(int bound);

// One process climbing `rungs` rungs (at least 1) with one clock x,
// never reset, and x <= 10 * rungs everywhere: from li an edge to
// l(i+1) and one to mi guarded x >= i + 1, and from mi one to l(i+1).
// With `committed`, every location but l0 and the last is committed. x
// never passes the bound, every run reaches the last rung, and so no run
// avoids it.
BenchmarkModel ladder(int rungs, bool committed);

// A fan of `branches` (at least 1) edges into one location t whose zones
// arrive largest first, followed by a tail, with x <= 10 * branches
// everywhere, beside two processes that each take two steps: t is never
// reached with x < 1, nor the end of the tail, and x never passes the
// bound.
BenchmarkModel fan(int branches);

// The generator named `family` ("fischer", "fischer-broken", "train-gate",
// "csma-cd", "fddi", "independent-clocks", "reset-and-wait", "ladder",
// "ladder-committed", "fan") at `size`;
// Fischer takes k = 10 (the broken timing waits for x > 9). False for an
// unknown family, with `model` unchanged.
bool generate(const std::string& family, int size, BenchmarkModel& model);

// Every family name generate knows, in a fixed order.
const std::vector<std::string>& families();

} // namespace models

#endif
