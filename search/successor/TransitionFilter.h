#ifndef SEARCH_SUCCESSOR_TRANSITION_FILTER_H
#define SEARCH_SUCCESSOR_TRANSITION_FILTER_H

#include "base/Handle.h"
#include "model/state/GlobalState.h"
#include "model/system/System.h"
#include "search/pipeline/AbstractFilter.h"
#include "search/successor/DepthPool.h"
#include "search/successor/Succ.h"

#include <cstdint>
#include <deque>
#include <list>
#include <vector>

class Transition;

// The first stage of every successor computation: the discrete transitions
// enabled in a state, each put downstream as a Succ. Only the discrete part
// is decided here (committed locations, data guards, channel values); clock
// guards are left to the successor stage.
//
// The transitions come in a fixed order: every internal edge first, by
// process and by edge; then channel by channel in id order, each channel's
// senders in turn (binary: paired with every receiver of another process;
// broadcast: with one receiver of every other process that can receive,
// in odometer order, the lowest process turning fastest). Senders and
// receivers are filtered by data guard with swap-with-last, so a failing
// edge lets the last one take its place. While some process is at a
// committed location, only transitions moving a committed process occur.
//
// Settings: option::SYSTEM (the System, kept counted), option::MINCOST
// (pointer to an int, copied) and option::PRUNING (a CostFunction or
// null): a state whose cost is at least the bound has no transitions.
// Other keys are ignored. start takes the counts from the system and must
// run after the system is set and before the first put.
//
// put may be re-entered from downstream: every call gets scratch of its
// own, kept per nesting depth, so that calls allocate nothing once each
// depth has been reached.
class AbstractTransitionFilter : public pipeline::AbstractFilter<GlobalState, Succ> {
public:
    static constexpr int initialCostBound = 0x3fffffff;

    void start() override;
    void setProperty(const char* key, void* value) override;

    // Calls handle once per enabled transition, in the order above, with a
    // null-terminated edge array that lives for the call only. Neither
    // releases nor copies the state. A synchronisation that cannot be
    // evaluated, or whose value names no channel, skips its edge ("Cannot
    // evaluate synchronisation: " and the message on standard error when
    // verbose); so does such a failure while an internal edge is handed
    // over. Other exceptions pass.
    void generateTransitions(GlobalState* state);

    unsigned getProcessCount() const { return processCount_; }
    unsigned getChannelCount() const { return channelCount_; }
    unsigned getEdgeCapacity() const { return edgeCapacity_; }
    unsigned getMaxOutDegree() const { return maxOutDegree_; }
    int getCostBound() const { return costBound_; }

protected:
    virtual void handle(GlobalState* state, const Transition* const* edges) = 0;

    base::Handle<System> system_;

private:
    struct Link {
        const Transition* edge;
        int32_t next;
    };
    // The senders and receivers of one channel in the first pass, as chains
    // of links, newest first.
    struct ChannelLists {
        int32_t senders = -1;
        int32_t receivers = -1;
        uint32_t senderCount = 0;
        uint32_t receiverCount = 0;
    };
    struct Scratch {
        unsigned channels = 0;
        unsigned capacity = 0;
        unsigned processes = 0;
        std::vector<ChannelLists> lists;
        std::vector<Link> links;
        uint32_t linkCount = 0;
        std::vector<uint32_t> touched;
        std::vector<const Transition*> senders;
        std::vector<const Transition*> receivers;
        std::vector<const Transition*> edges;
        // Broadcast receivers grouped by process.
        std::vector<const Transition*> grouped;
        std::vector<uint32_t> groupSize;
        std::vector<uint32_t> groupStart;
        std::vector<uint32_t> groupProcesses;
        std::vector<uint32_t> selection;
    };
    // Resets the lists of the touched channels when the call ends.
    class ScratchReset;

    void fit(Scratch& scratch) const;
    void firstPass(GlobalState* state, bool committed, Scratch& scratch);
    static void append(Scratch& scratch, int32_t& head, uint32_t& count, const Transition* edge);
    // Copies a chain into `out` in first-pass order; returns its length.
    static uint32_t unchain(const Scratch& scratch, int32_t head, uint32_t count, const Transition** out);
    // Keeps the edges whose data guard holds, swap-with-last; the new size.
    static uint32_t filter(GlobalState* state, const Transition** edges, uint32_t count);
    void binary(GlobalState* state, bool committed, Scratch& scratch, uint32_t senders, uint32_t receivers);
    void broadcast(GlobalState* state, bool committed, Scratch& scratch, uint32_t senders, uint32_t receivers);

    unsigned processCount_ = 0;
    unsigned channelCount_ = 0;
    unsigned edgeCapacity_ = 0;
    unsigned maxOutDegree_ = 0;
    int costBound_ = initialCostBound;
    GlobalState::CostFunction costFunction_ = nullptr;

    // Taken at start: the outgoing edges of every location, flat and
    // indexed by location id, the committed flags by location id and the
    // broadcast flags by channel index.
    std::vector<uint32_t> outgoingStart_;
    std::vector<const Transition*> outgoing_;
    std::vector<uint8_t> committedLocation_;
    std::vector<uint8_t> broadcastChannel_;

    DepthPool<Scratch> scratch_;
};

// Puts every transition downstream as soon as the next one is found: each
// but the last with a copy of the state from its pool, the last with the
// state itself. put takes the state and returns true; a state without
// transitions is released. Downstream results are ignored.
class NewTransitionFilter : public AbstractTransitionFilter {
public:
    bool put(GlobalState* state) override;

protected:
    void handle(GlobalState* state, const Transition* const* edges) override;
    // Puts the pair {state, edges} downstream.
    void emit(GlobalState* state, const Transition* const* edges);

private:
    // The current call's buffer; its first entry is null while nothing is
    // pending.
    const Transition** pending_ = nullptr;
    DepthPool<std::vector<const Transition*>> buffers_;
};

// A collected transition: an owned heap copy of a null-terminated edge
// array and a priority. Copies share the array; release frees it once.
class PrioritisedTransition {
public:
    // Copies the edges.
    PrioritisedTransition(const Transition* const* edges, int priority);
    // Copies the edges of a transition of the state, with its priority:
    // the largest priority of the edges' processes shifted left by 16 (0:
    // processes have no priorities) plus the priority of the channel the
    // first edge's synchronisation names on the state (0 for an internal
    // edge or a value that names no channel). A system has no priority
    // flag to switch priorities on or off (it is never set), so this is
    // computed for every system; the builder refuses priority syntax and
    // gives every channel priority 0, so the priority is 0 for every model
    // it accepts and another only for a channel table filled by hand. A
    // synchronisation that cannot be evaluated throws
    // CannotEvaluateExpression. Nothing uses it yet.
    PrioritisedTransition(const System& system, GlobalState* state, const Transition* const* edges);

    const Transition* const* getTransitions() const { return edges_; }
    int getPriority() const { return priority_; }
    // Frees the array (of every copy).
    void release();

    // A higher priority orders first.
    friend bool operator<(const PrioritisedTransition& a, const PrioritisedTransition& b)
    {
        return a.priority_ > b.priority_;
    }

private:
    const Transition** edges_;
    int priority_;
};

// Gathers all transitions of a state (priority 0), then lets select decide
// what goes downstream. Every put call has its own queue, the innermost at
// the front of collected; the queue's arrays are freed when the call ends.
class CollectingTransitionFilter : public AbstractTransitionFilter {
public:
    bool put(GlobalState* state) override;

protected:
    void handle(GlobalState* state, const Transition* const* edges) override;
    // Owns the state; the transitions are the front queue of collected.
    virtual void select(GlobalState* state) = 0;

    std::list<std::deque<PrioritisedTransition>> collected;
};

// Puts the transitions of a state downstream in a shuffled order drawn
// from std::rand, which nothing seeds: a fresh process repeats the order.
// The first collected transition gets the state itself, every further one a
// copy made before anything is put. The shuffle exchanges entry i with entry
// rand() % i for i = 1 .. n - 1.
class RandomTransitionFilter : public CollectingTransitionFilter {
protected:
    void select(GlobalState* state) override;
};

// New stages without system, cost function or cost bound other than
// AbstractTransitionFilter::initialCostBound.
pipeline::Connectable* createNewTransitionFilter();
pipeline::Connectable* createRandomTransitionFilter();

#endif
