/*
 * Enumerates the transitions enabled in a state. start flattens each location's outgoing edges
 * into one array indexed by location id and records the sizes the scratch needs.
 * generateTransitions first passes internal edges straight to handle and files synchronising edges
 * by channel, then pairs senders with receivers per channel: one receiver for a binary channel, or
 * one from each other receiving process for a broadcast. Subclasses decide through handle what a
 * transition becomes. Scratch is leased per nesting depth, so a put re-entered from downstream
 * gets its own.
 */
#include "search/successor/TransitionFilter.h"

#include "base/Exceptions.h"
#include "model/tables/ChannelInfo.h"
#include "model/system/ControlState.h"
#include "model/system/Process.h"
#include "model/system/Transition.h"
#include "model/tables/Verbose.h"
#include "search/OptionKeys.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>

// --- AbstractTransitionFilter ---------------------------------------------------

void AbstractTransitionFilter::setProperty(const char* key, void* value)
{
    if (key == option::SYSTEM)
        system_ = static_cast<System*>(value);
    else if (key == option::MINCOST)
        costBound_ = *static_cast<const int*>(value);
    else if (key == option::PRUNING)
        costFunction_ = reinterpret_cast<GlobalState::CostFunction>(value);
}

void AbstractTransitionFilter::start()
{
    // system_ must already be set through option::SYSTEM before start; it is dereferenced without
    // a check.
    processCount_ = unsigned(system_->getProcessCount());
    channelCount_ = unsigned(ChannelInfo::size());
    edgeCapacity_ = 0;
    maxOutDegree_ = 0;

    const ControlStateTable& table = system_->getLocations();
    // outgoingStart_ has one extra entry, so location id's edges are outgoing_[outgoingStart_[id],
    // outgoingStart_[id+1]). For example, starts {0,2,2,5} give location 1 no edges and location 2
    // three.
    outgoingStart_.assign(size_t(table.size()) + 1, 0);
    committedLocation_.assign(size_t(table.size()), 0);
    std::vector<std::vector<const Transition*>> byLocation(size_t(table.size()));
    for (unsigned p = 0; p < processCount_; ++p) {
        const Process* process = system_->getProcess(int(p));
        unsigned largest = 0;
        for (int l = 0; l < process->getLocationCount(); ++l) {
            const ControlState* location = process->getLocation(l);
            const std::vector<TransitionHandle>& out = process->getOutgoing(l);
            largest = std::max(largest, unsigned(out.size()));
            std::vector<const Transition*>& edges = byLocation[size_t(location->getId())];
            for (const TransitionHandle& edge : out)
                edges.push_back(edge.get());
            committedLocation_[size_t(location->getId())] = location->isCommitted();
        }
        maxOutDegree_ = std::max(maxOutDegree_, largest);
        // edgeCapacity_ sums each process's largest out-degree. A state has one location per
        // process, so no state files more edges than this; processes with largest degrees 3 and 2
        // give 5.
        edgeCapacity_ += largest;
    }
    outgoing_.clear();
    for (size_t id = 0; id < byLocation.size(); ++id) {
        outgoingStart_[id] = uint32_t(outgoing_.size());
        outgoing_.insert(outgoing_.end(), byLocation[id].begin(), byLocation[id].end());
    }
    outgoingStart_[byLocation.size()] = uint32_t(outgoing_.size());

    broadcastChannel_.resize(channelCount_);
    for (unsigned c = 0; c < channelCount_; ++c)
        broadcastChannel_[c] = ChannelInfo::rows()[c].broadcast;
}

void AbstractTransitionFilter::fit(Scratch& scratch) const
{
    // The scratch is rebuilt only when the system's sizes differ from those it was last fitted to,
    // so repeated puts reuse its memory.
    if (scratch.channels == channelCount_ && scratch.capacity == edgeCapacity_
        && scratch.processes == processCount_)
        return;
    scratch.channels = channelCount_;
    scratch.capacity = edgeCapacity_;
    scratch.processes = processCount_;
    scratch.lists.assign(channelCount_, ChannelLists());
    scratch.links.resize(edgeCapacity_);
    scratch.linkCount = 0;
    scratch.touched.clear();
    scratch.touched.reserve(channelCount_);
    scratch.senders.resize(edgeCapacity_);
    scratch.receivers.resize(edgeCapacity_);
    // edges needs room for every process plus the null end, and at least three entries for a
    // binary pair and its end.
    scratch.edges.assign(std::max(processCount_ + 1, 3u), nullptr);
    scratch.grouped.resize(edgeCapacity_);
    scratch.groupSize.assign(processCount_, 0);
    scratch.groupStart.resize(processCount_);
    scratch.groupProcesses.reserve(processCount_);
    scratch.selection.resize(processCount_);
}

// Clears only the channels and groups the call touched, so the reset costs in proportion to the
// edges filed, not the channel count. It also runs when an exception passes.
class AbstractTransitionFilter::ScratchReset {
public:
    explicit ScratchReset(Scratch& scratch) : scratch_(scratch) {}
    ~ScratchReset()
    {
        for (uint32_t c : scratch_.touched)
            scratch_.lists[c] = ChannelLists();
        scratch_.touched.clear();
        scratch_.linkCount = 0;
        for (uint32_t p : scratch_.groupProcesses)
            scratch_.groupSize[p] = 0;
        scratch_.groupProcesses.clear();
    }
    ScratchReset(const ScratchReset&) = delete;
    ScratchReset& operator=(const ScratchReset&) = delete;

private:
    Scratch& scratch_;
};

void AbstractTransitionFilter::append(Scratch& scratch, int32_t& head, uint32_t& count, const Transition* edge)
{
    // The link is prepended, so each chain runs newest first; count is kept beside the chain for
    // unchain.
    int32_t link = int32_t(scratch.linkCount++);
    scratch.links[size_t(link)] = Link{edge, head};
    head = link;
    ++count;
}

uint32_t AbstractTransitionFilter::unchain(const Scratch& scratch, int32_t head, uint32_t count,
                                           const Transition** out)
{
    // Walks the chain newest first and fills out from the back, so the array ends up in filing
    // order: edges filed as a,b,c come out as a,b,c.
    for (uint32_t i = count; i > 0; --i) {
        const Link& link = scratch.links[size_t(head)];
        out[i - 1] = link.edge;
        head = link.next;
    }
    return count;
}

uint32_t AbstractTransitionFilter::filter(GlobalState* state, const Transition** edges, uint32_t count)
{
    uint32_t i = 0;
    // An edge whose data guard fails is replaced by the last edge, so order is not kept: a,b,c
    // with a failing becomes c,b.
    while (i < count) {
        if (edges[i]->evaluateDataGuard(*state))
            ++i;
        else
            edges[i] = edges[--count];
    }
    return count;
}

void AbstractTransitionFilter::generateTransitions(GlobalState* state)
{
    // A state already at or above the cost bound yields no transitions at all.
    if (costFunction_ && costFunction_(state) >= costBound_)
        return;

    bool committed = false;
    // When some process stands at a committed location, only transitions that move a committed
    // process are taken.
    for (unsigned p = 0; p < processCount_ && !committed; ++p)
        committed = committedLocation_[state->getLocationId(int(p))];

    DepthPool<Scratch>::Lease lease(scratch_);
    Scratch& scratch = *lease;
    fit(scratch);
    // The reset is declared after the lease, so its destructor runs first and clears the scratch
    // before the lease hands it back.
    ScratchReset reset(scratch);

    firstPass(state, committed, scratch);

    // Channels are handled in ascending index, not in the order they were first touched.
    std::sort(scratch.touched.begin(), scratch.touched.end());
    for (uint32_t c : scratch.touched) {
        const ChannelLists& lists = scratch.lists[c];
        // A channel without a sender produces nothing, and its receivers' guards are never
        // evaluated.
        if (lists.senderCount == 0)
            continue;
        uint32_t receivers = filter(
            state, scratch.receivers.data(),
            unchain(scratch, lists.receivers, lists.receiverCount, scratch.receivers.data()));
        bool isBroadcast = broadcastChannel_[c];
        // A binary channel needs a receiver; a broadcast may send to none, so its senders are
        // still checked.
        if (!isBroadcast && receivers == 0)
            continue;
        uint32_t senders =
            filter(state, scratch.senders.data(),
                   unchain(scratch, lists.senders, lists.senderCount, scratch.senders.data()));
        if (isBroadcast)
            broadcast(state, committed, scratch, senders, receivers);
        else
            binary(state, committed, scratch, senders, receivers);
    }
}

void AbstractTransitionFilter::firstPass(GlobalState* state, bool committed, Scratch& scratch)
{
    const int64_t channels = channelCount_;
    const Transition** single = scratch.edges.data();
    for (unsigned p = 0; p < processCount_; ++p) {
        uint32_t id = state->getLocationId(int(p));
        bool here = committedLocation_[id];
        for (uint32_t e = outgoingStart_[id]; e < outgoingStart_[id + 1]; ++e) {
            const Transition* edge = outgoing_[e];
            try {
                // Value 0 marks an internal edge. A positive v sends on channel v-1, and a
                // negative v receives on channel -v-1; for example, -3 files a receiver on channel
                // 2.
                int value = edge->evaluateSynchronisation(*state);
                if (value == 0) {
                    if (!edge->getChannelValues().empty())
                        throw CannotEvaluateExpression("Synchronisation value 0 names no channel");
                    // Under commitment an internal edge is taken only from a committed location,
                    // and its data guard is evaluated only after that check.
                    if (committed && !here)
                        continue;
                    if (edge->evaluateDataGuard(*state)) {
                        single[0] = edge;
                        single[1] = nullptr;
                        handle(state, single);
                    }
                    continue;
                }
                // The 64-bit comparison keeps negating INT_MIN from overflowing.
                if (value > channels || -int64_t(value) > channels)
                    throw CannotEvaluateExpression("Synchronisation value %d names no channel", value);
                uint32_t c = uint32_t(value > 0 ? value : -int64_t(value)) - 1;
                ChannelLists& lists = scratch.lists[c];
                if (lists.senderCount == 0 && lists.receiverCount == 0)
                    scratch.touched.push_back(c);
                if (value > 0)
                    append(scratch, lists.senders, lists.senderCount, edge);
                else
                    append(scratch, lists.receivers, lists.receiverCount, edge);
            } catch (const CannotEvaluateExpression& failure) {
                if (isVerbose())
                    std::cerr << "Cannot evaluate synchronisation: " << failure.what() << "\n";
            }
        }
    }
}

void AbstractTransitionFilter::binary(GlobalState* state, bool committed, Scratch& scratch, uint32_t senders,
                                      uint32_t receivers)
{
    const Transition** edges = scratch.edges.data();
    edges[2] = nullptr;
    for (uint32_t i = 0; i < senders; ++i) {
        const Transition* s = scratch.senders[i];
        bool senderCommitted = committedLocation_[size_t(s->getSource()->getId())];
        for (uint32_t j = 0; j < receivers; ++j) {
            const Transition* r = scratch.receivers[j];
            if (s->getProcessIndex() == r->getProcessIndex())
                continue;
            // Under commitment a pair is kept only if the sender or the receiver starts at a
            // committed location.
            if (committed && !senderCommitted && !committedLocation_[size_t(r->getSource()->getId())])
                continue;
            edges[0] = s;
            edges[1] = r;
            handle(state, edges);
        }
    }
}

void AbstractTransitionFilter::broadcast(GlobalState* state, bool committed, Scratch& scratch, uint32_t senders,
                                         uint32_t receivers)
{
    // Group the receivers by process, each group in list order; groups in
    // ascending process index.
    std::vector<uint32_t>& processes = scratch.groupProcesses;
    processes.clear();
    // A counting sort: count per process, give each group its offset in ascending process order,
    // then place the receivers. Receivers of processes 2,0,2 put group 0 at offset 0 and group 2
    // at offsets 1 and 2.
    for (uint32_t j = 0; j < receivers; ++j) {
        uint32_t p = uint32_t(scratch.receivers[j]->getProcessIndex());
        if (scratch.groupSize[p]++ == 0)
            processes.push_back(p);
    }
    std::sort(processes.begin(), processes.end());
    uint32_t offset = 0;
    for (uint32_t p : processes) {
        scratch.groupStart[p] = offset;
        offset += scratch.groupSize[p];
        // The sizes are reset so the placing pass can reuse them as fill counters, which end at
        // the same counts.
        scratch.groupSize[p] = 0;
    }
    for (uint32_t j = 0; j < receivers; ++j) {
        const Transition* r = scratch.receivers[j];
        uint32_t p = uint32_t(r->getProcessIndex());
        scratch.grouped[scratch.groupStart[p] + scratch.groupSize[p]++] = r;
    }

    const Transition** edges = scratch.edges.data();
    const size_t groups = processes.size();
    for (uint32_t i = 0; i < senders; ++i) {
        const Transition* s = scratch.senders[i];
        const uint32_t own = uint32_t(s->getProcessIndex());
        const bool senderCommitted = committedLocation_[size_t(s->getSource()->getId())];
        for (size_t k = 0; k < groups; ++k)
            scratch.selection[k] = 0;
        // Enumerates every choice of one receiver per receiving process other than the sender's,
        // as an odometer over selection. The first group turns fastest, and the loop ends when
        // every digit wraps, so groups of 2 and 3 give 6 combinations. With no other group, the
        // sender goes alone once.
        for (;;) {
            size_t n = 0;
            edges[n++] = s;
            bool moved = senderCommitted;
            for (size_t k = 0; k < groups; ++k) {
                uint32_t p = processes[k];
                if (p == own)
                    continue;
                const Transition* r = scratch.grouped[scratch.groupStart[p] + scratch.selection[k]];
                edges[n++] = r;
                // Under commitment, a combination is taken if the sender or any chosen receiver
                // starts at a committed location.
                moved = moved || committedLocation_[size_t(r->getSource()->getId())];
            }
            edges[n] = nullptr;
            if (!committed || moved)
                handle(state, edges);

            size_t k = 0;
            for (; k < groups; ++k) {
                if (processes[k] == own)
                    continue;
                if (++scratch.selection[k] < scratch.groupSize[processes[k]])
                    break;
                scratch.selection[k] = 0;
            }
            if (k == groups)
                break;
        }
    }
    // The sizes are cleared so the next broadcast channel of this call counts from zero.
    for (uint32_t p : processes)
        scratch.groupSize[p] = 0;
    processes.clear();
}

// --- NewTransitionFilter ----------------------------------------------------------

namespace {

// Puts a saved pointer back when a call ends, also when an exception passes.
template <class T>
class Restore {
public:
    explicit Restore(T& slot) : slot_(slot), saved_(slot) {}
    ~Restore() { slot_ = saved_; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& slot_;
    T saved_;
};

} // namespace

bool NewTransitionFilter::put(GlobalState* state)
{
    std::optional<DepthPool<std::vector<const Transition*>>::Lease> buffer;
    // pending_ is put back when put ends, because a put nested in a downstream call replaces it
    // with its own buffer.
    Restore<const Transition**> restore(pending_);
    try {
        buffer.emplace(buffers_);
        (*buffer)->resize(getProcessCount() + 1);
        pending_ = (*buffer)->data();
        pending_[0] = nullptr;
        generateTransitions(state);
    } catch (...) {
        state->release();
        throw;
    }
    // The last combination takes the original state without a clone; with no combination at all
    // the state is released.
    if (pending_[0])
        emit(state, pending_);
    else
        state->release();
    return true;
}

void NewTransitionFilter::handle(GlobalState* state, const Transition* const* edges)
{
    // The held combination is emitted on a clone before it is overwritten, so three combinations
    // give two clones and the original.
    if (pending_[0])
        emit(state->clone(), pending_);
    const Transition** out = pending_;
    while ((*out++ = *edges++))
        ;
}

void NewTransitionFilter::emit(GlobalState* state, const Transition* const* edges)
{
    Succ pair{state, edges};
    next->put(&pair);
}

// --- Collected transitions --------------------------------------------------------

PrioritisedTransition::PrioritisedTransition(const Transition* const* edges, int priority) : priority_(priority)
{
    // Copies the edges with their null end into an owned array, which only release frees.
    size_t n = 0;
    while (edges[n])
        ++n;
    edges_ = new const Transition*[n + 1];
    std::copy(edges, edges + n + 1, edges_);
}

namespace {

// The priority of the channel the first edge's synchronisation names on
// the state. The processes' part, their largest priority shifted left by
// 16, is 0: processes have no priorities.
int priorityOf(GlobalState* state, const Transition* const* edges)
{
    // An empty edge list, or a value outside the channel ids, gives priority 0.
    if (!edges[0])
        return 0;
    const int64_t value = edges[0]->evaluateSynchronisation(*state);
    const int64_t id = value < 0 ? -value : value;
    return id >= 1 && id <= ChannelInfo::size() ? ChannelInfo::byId(int(id)).priority : 0;
}

} // namespace

PrioritisedTransition::PrioritisedTransition(const System&, GlobalState* state, const Transition* const* edges)
    : PrioritisedTransition(edges, priorityOf(state, edges))
{
}

void PrioritisedTransition::release()
{
    delete[] edges_;
    edges_ = nullptr;
}

namespace {

// Frees the arrays of the front queue and removes it when a call ends.
class QueueRelease {
public:
    explicit QueueRelease(std::list<std::deque<PrioritisedTransition>>& queues) : queues_(queues) {}
    ~QueueRelease()
    {
        for (PrioritisedTransition& transition : queues_.front())
            transition.release();
        queues_.pop_front();
    }
    QueueRelease(const QueueRelease&) = delete;
    QueueRelease& operator=(const QueueRelease&) = delete;

private:
    std::list<std::deque<PrioritisedTransition>>& queues_;
};

} // namespace

bool CollectingTransitionFilter::put(GlobalState* state)
{
    // Each put pushes its own queue to the front and pops it on exit, even when an exception
    // passes, so a put re-entered during select works on a fresh queue and leaves the outer one
    // intact.
    collected.emplace_front();
    QueueRelease release(collected);
    generateTransitions(state);
    select(state);
    return true;
}

void CollectingTransitionFilter::handle(GlobalState*, const Transition* const* edges)
{
    // The edges are copied because the array handle receives is scratch, reused for the next
    // combination.
    collected.front().emplace_back(edges, 0);
}

void RandomTransitionFilter::select(GlobalState* state)
{
    const std::deque<PrioritisedTransition>& queue = collected.front();
    // With no transition, the state is released and nothing goes downstream.
    if (queue.empty()) {
        state->release();
        return;
    }
    std::vector<Succ> pairs;
    pairs.reserve(queue.size());
    // The original state goes with the first transition and clones with the rest, all made before
    // the shuffle.
    pairs.push_back(Succ{state, queue.front().getTransitions()});
    for (size_t i = 1; i < queue.size(); ++i)
        pairs.push_back(Succ{state->clone(), queue[i].getTransitions()});
    for (size_t i = 1; i < pairs.size(); ++i)
        std::swap(pairs[i], pairs[unsigned(std::rand()) % unsigned(i)]);
    for (size_t i = 0; i < pairs.size(); ++i) {
        try {
            next->put(&pairs[i]);
        } catch (...) {
            // If a downstream put throws, the states not yet passed on are released; the pair that
            // failed was already handed downstream.
            for (size_t rest = i + 1; rest < pairs.size(); ++rest)
                pairs[rest].first->release();
            throw;
        }
    }
}

pipeline::Connectable* createNewTransitionFilter() { return new NewTransitionFilter; }

pipeline::Connectable* createRandomTransitionFilter() { return new RandomTransitionFilter; }
