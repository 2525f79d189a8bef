#ifndef TESTS_MODEL_STORE_MARK_CHECK_H
#define TESTS_MODEL_STORE_MARK_CHECK_H

// Every simple cycle of a process's location graph, enumerated outright,
// against its store marks: a cycle that the process can run through on its
// own or while sending must pass through a marked location.

#include "model/system/ControlState.h"
#include "model/system/Process.h"
#include "model/system/Transition.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace storemarks {

// Per pair of locations: can an edge between them send, be internal, or
// receive.
struct PairKinds {
    bool sends = false;
    bool internal = false;
    bool receives = false;
    bool any() const { return sends || internal || receives; }
};

// The cycles (as location numbers in path order) that must pass through a
// mark and do not; self-loops count as cycles of one location. Only cycles
// through locations reachable from the initial location are looked at.
// The marks are the process's own unless others are given.
inline std::vector<std::vector<int>> unstoredCycles(const Process& process,
                                                    const std::vector<bool>* marks = nullptr)
{
    const int n = process.getLocationCount();
    std::vector<std::vector<PairKinds>> kinds(size_t(n), std::vector<PairKinds>(size_t(n), PairKinds{}));
    for (const TransitionHandle& edge : process.getTransitions()) {
        PairKinds& pair = kinds[size_t(edge->getSource()->getNumber())][size_t(edge->getTarget()->getNumber())];
        const std::set<int>& values = edge->getChannelValues();
        if (values.empty())
            pair.internal = true;
        else if (*values.begin() < 0)
            pair.receives = true;
        else
            pair.sends = true;
    }

    std::vector<bool> reachable(size_t(n), false);
    std::vector<int> work{process.getInitialLocation()->getNumber()};
    reachable[size_t(work.back())] = true;
    while (!work.empty()) {
        int l = work.back();
        work.pop_back();
        for (int m = 0; m < n; ++m)
            if (kinds[size_t(l)][size_t(m)].any() && !reachable[size_t(m)]) {
                reachable[size_t(m)] = true;
                work.push_back(m);
            }
    }

    // A cycle must be covered when some choice of its edges sends, or some
    // choice receives nowhere.
    auto mustBeCovered = [&](const std::vector<int>& cycle) {
        bool sends = false;
        bool receiveFree = true;
        for (size_t k = 0; k < cycle.size(); ++k) {
            const PairKinds& pair = kinds[size_t(cycle[k])][size_t(cycle[(k + 1) % cycle.size()])];
            sends = sends || pair.sends;
            receiveFree = receiveFree && (pair.sends || pair.internal);
        }
        return sends || receiveFree;
    };
    auto covered = [&](const std::vector<int>& cycle) {
        for (int l : cycle)
            if (marks ? (*marks)[size_t(l)] : process.isMarked(l))
                return true;
        return false;
    };

    // Each simple cycle once: from its smallest location, through larger
    // ones only.
    std::vector<std::vector<int>> missed;
    std::vector<int> path;
    std::vector<bool> onPath(size_t(n), false);
    std::function<void(int, int)> extend = [&](int start, int l) {
        for (int m = start; m < n; ++m) {
            if (!kinds[size_t(l)][size_t(m)].any())
                continue;
            if (m == start) {
                if (mustBeCovered(path) && !covered(path))
                    missed.push_back(path);
            } else if (!onPath[size_t(m)]) {
                onPath[size_t(m)] = true;
                path.push_back(m);
                extend(start, m);
                path.pop_back();
                onPath[size_t(m)] = false;
            }
        }
    };
    for (int start = 0; start < n; ++start) {
        if (!reachable[size_t(start)])
            continue;
        path = {start};
        onPath[size_t(start)] = true;
        extend(start, start);
        onPath[size_t(start)] = false;
    }
    return missed;
}

inline std::string cycleText(const std::vector<int>& cycle)
{
    std::string text;
    for (int l : cycle)
        text += std::to_string(l) + " -> ";
    return text + std::to_string(cycle.front());
}

} // namespace storemarks

#endif
