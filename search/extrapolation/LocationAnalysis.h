#ifndef SEARCH_EXTRAPOLATION_LOCATION_ANALYSIS_H
#define SEARCH_EXTRAPOLATION_LOCATION_ANALYSIS_H

// The per-location clock analysis shared by the local extrapolations and
// the active clock reduction. Tables are indexed by global location id
// (ControlState::getId), one entry per clock.

#include "model/system/Process.h"
#include "model/system/System.h"
#include "model/system/Transition.h"
#include "search/extrapolation/NormalisationInfo.h"

#include <cstddef>
#include <functional>
#include <set>
#include <vector>

namespace extrapolation {

// For every location of every process (null processes are skipped): a
// fresh NormalisationInfo that the location accepted (its invariant), then
// for every edge a fresh one that the edge accepted (its clock guard),
// handed to record with the id of the edge's source.
void collectLocalConstants(System& system, const std::function<void(int, const NormalisationInfo&)>& record);

// Raises, for every edge s -> t and every clock k that the edge does not
// reset, table[s][k] by table[t][k], until no entry changes: what matters
// after an edge matters before it, unless the edge resets the clock.
// raise(to, from) raises `to` by `from` and answers whether it changed;
// it must be monotone, so the result (the least table above the given
// one) does not depend on the order edges are looked at. Every row of the
// table must have the same size; reset clocks beyond it are ignored.
template <class Entry, class Raise>
void propagateAgainstEdges(const System& system, std::vector<std::vector<Entry>>& table, Raise raise)
{
    std::vector<std::vector<const Transition*>> incoming(table.size());
    for (const ProcessHandle& process : system.getProcesses()) {
        if (!process)
            continue;
        for (const TransitionHandle& edge : process->getTransitions())
            incoming[size_t(edge->getTarget()->getId())].push_back(edge.get());
    }

    // A work list of locations whose entries changed since their incoming
    // edges were last looked at.
    std::vector<int> work;
    std::vector<char> queued(table.size(), 1);
    for (size_t id = table.size(); id-- > 0;)
        work.push_back(int(id));
    while (!work.empty()) {
        const size_t target = size_t(work.back());
        work.pop_back();
        queued[target] = 0;
        for (const Transition* edge : incoming[target]) {
            const size_t source = size_t(edge->getSource()->getId());
            std::vector<Entry>& to = table[source];
            const std::vector<Entry>& from = table[target];
            const std::set<int>& reset = edge->getResetClocks();
            auto nextReset = reset.begin();
            bool changed = false;
            for (size_t k = 0; k < from.size(); ++k) {
                while (nextReset != reset.end() && *nextReset < int(k))
                    ++nextReset;
                if (nextReset != reset.end() && *nextReset == int(k))
                    continue;
                changed |= raise(to[k], from[k]);
            }
            if (changed && !queued[source]) {
                queued[source] = 1;
                work.push_back(int(source));
            }
        }
    }
}

} // namespace extrapolation

#endif
