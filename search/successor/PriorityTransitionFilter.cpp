/*
 * Priority selection runs over DBM federations. Each run of equal priority gets the state's zone
 * minus what higher runs covered, split into DBMs, and each enabled copy adds its guard-cut zone
 * to the covered set. The random variant points emit at a local vector for the length of the base
 * selection, then shuffles the pairs and forwards them.
 */
#include "search/successor/PriorityTransitionFilter.h"

#include "dbm/federation.h"
#include "model/Region.h"
#include "model/Transition.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

bool isEnabled(const PrioritisedTransition& transition, GlobalState* state)
{
    for (const Transition* const* edge = transition.getTransitions(); *edge; ++edge)
        if (!(*edge)->applyGuard(*state))
            return false;
    return true;
}

namespace {

// The zones of one selection: the covered set and the allocator of its
// nodes, all handed back when the selection ends.
class Zones {
public:
    explicit Zones(uint32_t dim) : allocator(dbm_list_make_allocator(dim)), covered{nullptr, dim} {}
    ~Zones()
    {
        dbm_list_free_nodes(&allocator, covered.first);
        dbm_list_release_allocator(&allocator);
    }
    Zones(const Zones&) = delete;
    Zones& operator=(const Zones&) = delete;

    // The zone minus the covered set, as a list of this allocator's nodes.
    dbm_node_t* remainder(const dbm_bound_t* zone)
    {
        bool ok = true;
        // With nothing covered yet, the remainder is a checked copy of the whole zone; ok false
        // reports that allocation failed.
        dbm_node_t* list = covered.first ? dbm_subtract_fed(zone, covered.first, covered.dim, &ok, &allocator)
                                         : dbm_list_copy_dbm_checked(zone, covered.dim, &ok, &allocator);
        if (!ok)
            throw std::bad_alloc();
        return list;
    }

    void cover(const dbm_bound_t* zone)
    {
        dbm_node_t* node = dbm_list_copy_dbm(zone, covered.dim, &allocator);
        if (!node)
            throw std::bad_alloc();
        dbm_fed_union_list(&covered, node, &allocator);
    }

    dbm_node_allocator_t allocator;
    dbm_fed_t covered;
};

// Frees a list of a selection's nodes when it goes out of scope.
class NodeList {
public:
    NodeList(Zones& zones, dbm_node_t* list) : zones_(zones), list_(list) {}
    ~NodeList() { dbm_list_free_nodes(&zones_.allocator, list_); }
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    dbm_node_t* get() const { return list_; }

private:
    Zones& zones_;
    dbm_node_t* list_;
};

} // namespace

void PriorityTransitionFilter::select(GlobalState* state)
{
    std::deque<PrioritisedTransition>& queue = collected.front();
    // The stable sort keeps enumeration order within a run of equal priority.
    std::stable_sort(queue.begin(), queue.end());
    const uint32_t dim = state->getZone()->dimension();
    {
        Zones zones(dim);
        for (size_t start = 0; start < queue.size();) {
            size_t end = start;
            while (end < queue.size() && queue[end].getPriority() == queue[start].getPriority())
                ++end;
            // The remainder is computed once per run, before any transition of the run covers a
            // zone, which is why equal priorities do not block each other.
            NodeList remainder(zones, zones.remainder(state->getZone()->bounds()));
            for (size_t t = start; t < end; ++t) {
                for (const dbm_node_t* zone = remainder.get(); zone; zone = zone->next) {
                    GlobalState* copy = state->cloneDiscrete();
                    // Each copy's zone is overwritten with one remainder DBM of dim×dim bounds;
                    // for example, dim 3 copies 9 bounds.
                    std::copy(zone->zone(), zone->zone() + size_t(dim) * dim, copy->getZone()->bounds());
                    if (isEnabled(queue[t], copy)) {
                        // The zone covered is the copy's zone after its guards cut it, so only the
                        // part where this transition is enabled blocks lower priorities.
                        zones.cover(copy->getZone()->bounds());
                        emit(copy, queue[t].getTransitions());
                    } else {
                        copy->release();
                    }
                }
            }
            start = end;
        }
    }
    state->release();
}

void PriorityTransitionFilter::emit(GlobalState* state, const Transition* const* edges)
{
    Succ pair{state, edges};
    next->put(&pair);
}

void RandomPriorityTransitionFilter::select(GlobalState* state)
{
    std::vector<Succ> pairs;
    // emit writes through gathered_, so during the base selection it points at this call's vector.
    // It is restored before any pair goes downstream, where a nested call may set its own.
    std::vector<Succ>* outer = std::exchange(gathered_, &pairs);
    try {
        PriorityTransitionFilter::select(state);
    } catch (...) {
        gathered_ = outer;
        throw;
    }
    gathered_ = outer;
    // Each element is swapped with one at a random lower index. With 3 pairs, i=1 always swaps
    // with 0, and i=2 swaps with 0 or 1.
    for (size_t i = 1; i < pairs.size(); ++i)
        std::swap(pairs[i], pairs[unsigned(std::rand()) % unsigned(i)]);
    for (Succ& pair : pairs)
        next->put(&pair);
}

void RandomPriorityTransitionFilter::emit(GlobalState* state, const Transition* const* edges)
{
    gathered_->push_back(Succ{state, edges});
}
