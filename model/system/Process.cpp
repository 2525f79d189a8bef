#include "model/system/Process.h"

#include "model/tables/ChannelInfo.h"
#include "model/system/ControlState.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

// Kinds of the edges from one location to another.
constexpr uint8_t noEdge = 0;
constexpr uint8_t sendEdge = 1;
constexpr uint8_t receiveEdge = 2;
constexpr uint8_t internalEdge = 3;

// A cell is sendEdge when some edge between the two locations sends, else
// internalEdge when some edge is internal, else receiveEdge.
uint8_t addEdgeKind(uint8_t cell, uint8_t kind)
{
    switch (kind) {
    case internalEdge:
        return cell == sendEdge ? sendEdge : internalEdge;
    case receiveEdge:
        return cell == noEdge ? receiveEdge : cell;
    default:
        return sendEdge;
    }
}

uint8_t edgeKind(const Transition& edge)
{
    const std::set<int>& values = edge.getChannelValues();
    if (values.empty())
        return internalEdge;
    return *values.begin() < 0 ? receiveEdge : sendEdge;
}

struct Arc {
    int source;
    int target;
    uint8_t kind;
};

// The location graph without self-loops: per location its targets in
// ascending order, each once with the combined kind.
struct LocationGraph {
    std::vector<size_t> offsets; // n + 1
    std::vector<int> targets;
    std::vector<uint8_t> kinds;

    LocationGraph(size_t n, std::vector<Arc>& arcs)
    {
        std::stable_sort(arcs.begin(), arcs.end(), [](const Arc& a, const Arc& b) {
            return a.source != b.source ? a.source < b.source : a.target < b.target;
        });
        offsets.assign(n + 1, 0);
        for (size_t k = 0; k < arcs.size(); ++k) {
            const Arc& arc = arcs[k];
            if (k > 0 && arcs[k - 1].source == arc.source && arcs[k - 1].target == arc.target) {
                kinds.back() = addEdgeKind(kinds.back(), arc.kind);
                continue;
            }
            targets.push_back(arc.target);
            kinds.push_back(addEdgeKind(noEdge, arc.kind));
            ++offsets[size_t(arc.source) + 1];
        }
        for (size_t l = 0; l < n; ++l)
            offsets[l + 1] += offsets[l];
    }
};

// A depth-first walk from the initial location with an explicit stack. A
// location is marked when it has a self-loop that sends or is internal, or
// when an edge from the current path's end back to it closes a cycle that
// no mark on the cycle covers and that has a sending pair or no receiving
// pair. Each location enters the path once; per closed cycle the work is
// logarithmic: prefix counts of send and receive pairs along the path, and
// the depths of the path's marked locations in an ordered set. entryRank
// receives each location's position in the order the walk enters them, -1
// for the locations it never reaches.
void markCycles(int initial, const std::vector<uint8_t>& selfLoops, const LocationGraph& graph,
                std::vector<bool>& marks, std::vector<int>& entryRank)
{
    size_t n = marks.size();
    entryRank.assign(n, -1);
    int entered = 0;

    std::vector<int> depthOf(n, -1);
    std::vector<int> path;
    std::vector<size_t> next;
    std::vector<int> sendsUpTo;
    std::vector<int> receivesUpTo;
    std::set<int> markedDepths;

    auto setMark = [&](int l) {
        if (marks[size_t(l)])
            return;
        marks[size_t(l)] = true;
        markedDepths.insert(depthOf[size_t(l)]);
    };
    auto enter = [&](int l, uint8_t kind) {
        int previous = path.empty() ? -1 : int(path.size()) - 1;
        path.push_back(l);
        next.push_back(graph.offsets[size_t(l)]);
        sendsUpTo.push_back((previous < 0 ? 0 : sendsUpTo[size_t(previous)]) + (kind == sendEdge));
        receivesUpTo.push_back((previous < 0 ? 0 : receivesUpTo[size_t(previous)]) + (kind == receiveEdge));
        entryRank[size_t(l)] = entered++;
        depthOf[size_t(l)] = int(path.size()) - 1;
        if (selfLoops[size_t(l)] == sendEdge || selfLoops[size_t(l)] == internalEdge)
            setMark(l);
    };

    enter(initial, noEdge);
    while (!path.empty()) {
        size_t d = path.size() - 1;
        int l = path[d];
        if (next[d] == graph.offsets[size_t(l) + 1]) {
            if (marks[size_t(l)])
                markedDepths.erase(int(d));
            depthOf[size_t(l)] = -1;
            path.pop_back();
            next.pop_back();
            sendsUpTo.pop_back();
            receivesUpTo.pop_back();
            continue;
        }
        size_t k = next[d]++;
        int m = graph.targets[k];
        uint8_t kind = graph.kinds[k];
        int p = depthOf[size_t(m)];
        if (p < 0) {
            if (entryRank[size_t(m)] < 0)
                enter(m, kind);
            continue;
        }
        // The edge l -> m closes the cycle through path[p..d].
        int sends = sendsUpTo[d] - sendsUpTo[size_t(p)] + (kind == sendEdge);
        int receives = receivesUpTo[d] - receivesUpTo[size_t(p)] + (kind == receiveEdge);
        bool covered = !markedDepths.empty() && *markedDepths.rbegin() >= p;
        if (!covered && !(receives > 0 && sends == 0))
            setMark(m);
    }
}

// The walk above judges only the cycles its path closes: an edge to a
// location entered on another branch closes cycles it never looks at, and
// a mark found on the path may not lie on every cycle the closing edge
// makes. This pass adds marks until every cycle of the reachable graph
// that has a sending pair, or has no receiving pair, passes through a
// marked location; it adds none where the walk's marks already do so.
//
// Why that suffices: take a run of the network that comes back to the
// locations it started from. Each process that moves walks a closed walk
// of its graph, which splits into simple cycles, and it enters every
// location of them during the run. If some process sends, the cycle
// holding that send edge has a sending pair; if none sends, nobody can
// receive, so every edge taken is internal and every cycle has no
// receiving pair. Either way some moving process enters a marked location,
// and the state after that move is stored: no cycle of the search avoids
// the store.
//
// The unmarked reachable locations are split into strongly connected
// components. A component with a sending pair, or with a cycle of internal
// pairs only, holds such a cycle: the cycle's location that the walk
// entered first is marked, and the rest of the component is split again.
// A component with neither has only cycles that receive and never send.
class MissedCycleCover {
public:
    MissedCycleCover(const LocationGraph& graph, const std::vector<int>& entryRank, std::vector<bool>& marks)
        : graph_(graph), entryRank_(entryRank), marks_(marks), n_(marks.size()), inPart_(n_, 0),
          index_(n_, -1), low_(n_, 0), onStack_(n_, 0), parent_(n_, -1), colour_(n_, 0)
    {
    }

    void run()
    {
        std::vector<int> unmarked;
        for (size_t l = 0; l < n_; ++l)
            if (entryRank_[l] >= 0 && !marks_[l])
                unmarked.push_back(int(l));
        parts_.push_back(std::move(unmarked));
        while (!parts_.empty()) {
            std::vector<int> part = std::move(parts_.back());
            parts_.pop_back();
            for (std::vector<int>& component : components(part))
                cover(component);
        }
    }

private:
    static constexpr char white = 0;
    static constexpr char grey = 1;
    static constexpr char black = 2;

    // Marks the first-entered location of one cycle that must be stored
    // through, if the component has one, and queues what is left of it.
    void cover(std::vector<int>& component)
    {
        if (component.size() < 2)
            return;
        setPart(component);
        std::vector<int> cycle = sendingCycle(component);
        if (cycle.empty())
            cycle = internalCycle(component);
        clearPart(component);
        if (cycle.empty())
            return;
        int entry = *std::min_element(cycle.begin(), cycle.end(), [this](int a, int b) {
            return entryRank_[size_t(a)] < entryRank_[size_t(b)];
        });
        marks_[size_t(entry)] = true;
        component.erase(std::find(component.begin(), component.end(), entry));
        parts_.push_back(std::move(component));
    }

    void setPart(const std::vector<int>& part)
    {
        for (int l : part)
            inPart_[size_t(l)] = 1;
    }
    void clearPart(const std::vector<int>& part)
    {
        for (int l : part)
            inPart_[size_t(l)] = 0;
    }

    // The strongly connected components of the graph restricted to part
    // (Tarjan's algorithm with an explicit stack).
    std::vector<std::vector<int>> components(const std::vector<int>& part)
    {
        setPart(part);
        std::vector<std::vector<int>> result;
        std::vector<int> stack;
        std::vector<std::pair<int, size_t>> calls;
        int counter = 0;
        for (int root : part) {
            if (index_[size_t(root)] >= 0)
                continue;
            calls.push_back({root, graph_.offsets[size_t(root)]});
            index_[size_t(root)] = low_[size_t(root)] = counter++;
            stack.push_back(root);
            onStack_[size_t(root)] = 1;
            while (!calls.empty()) {
                auto& [l, k] = calls.back();
                if (k < graph_.offsets[size_t(l) + 1]) {
                    int m = graph_.targets[k++];
                    if (!inPart_[size_t(m)])
                        continue;
                    if (index_[size_t(m)] < 0) {
                        index_[size_t(m)] = low_[size_t(m)] = counter++;
                        stack.push_back(m);
                        onStack_[size_t(m)] = 1;
                        calls.push_back({m, graph_.offsets[size_t(m)]});
                    } else if (onStack_[size_t(m)]) {
                        low_[size_t(l)] = std::min(low_[size_t(l)], index_[size_t(m)]);
                    }
                    continue;
                }
                int finished = l;
                calls.pop_back();
                if (!calls.empty())
                    low_[size_t(calls.back().first)] =
                        std::min(low_[size_t(calls.back().first)], low_[size_t(finished)]);
                if (low_[size_t(finished)] != index_[size_t(finished)])
                    continue;
                std::vector<int> component;
                int m;
                do {
                    m = stack.back();
                    stack.pop_back();
                    onStack_[size_t(m)] = 0;
                    component.push_back(m);
                } while (m != finished);
                result.push_back(std::move(component));
            }
        }
        for (int l : part)
            index_[size_t(l)] = -1;
        clearPart(part);
        return result;
    }

    // A cycle through the component's first sending pair u -> v: the pair
    // and a shortest path from v back to u inside the component.
    std::vector<int> sendingCycle(const std::vector<int>& component)
    {
        for (int u : component) {
            for (size_t k = graph_.offsets[size_t(u)]; k < graph_.offsets[size_t(u) + 1]; ++k) {
                int v = graph_.targets[k];
                if (graph_.kinds[k] == sendEdge && inPart_[size_t(v)])
                    return pathBack(v, u, component);
            }
        }
        return {};
    }

    // The locations of a shortest path from 'from' to 'to' inside the
    // component; both lie in it and the component is strongly connected.
    std::vector<int> pathBack(int from, int to, const std::vector<int>& component)
    {
        std::vector<int> queue{from};
        parent_[size_t(from)] = from;
        for (size_t head = 0; parent_[size_t(to)] < 0; ++head) {
            int l = queue[head];
            for (size_t k = graph_.offsets[size_t(l)]; k < graph_.offsets[size_t(l) + 1]; ++k) {
                int m = graph_.targets[k];
                if (inPart_[size_t(m)] && parent_[size_t(m)] < 0) {
                    parent_[size_t(m)] = l;
                    queue.push_back(m);
                }
            }
        }
        std::vector<int> path;
        for (int l = to; l != from; l = parent_[size_t(l)])
            path.push_back(l);
        path.push_back(from);
        for (int l : component)
            parent_[size_t(l)] = -1;
        return path;
    }

    // A cycle of internal pairs inside the component, or none.
    std::vector<int> internalCycle(const std::vector<int>& component)
    {
        std::vector<int> cycle;
        std::vector<std::pair<int, size_t>> calls;
        for (int root : component) {
            if (colour_[size_t(root)] != white || !cycle.empty())
                continue;
            colour_[size_t(root)] = grey;
            calls.push_back({root, graph_.offsets[size_t(root)]});
            while (!calls.empty() && cycle.empty()) {
                auto& [l, k] = calls.back();
                if (k == graph_.offsets[size_t(l) + 1]) {
                    colour_[size_t(l)] = black;
                    calls.pop_back();
                    continue;
                }
                size_t arc = k++;
                int m = graph_.targets[arc];
                if (graph_.kinds[arc] != internalEdge || !inPart_[size_t(m)])
                    continue;
                if (colour_[size_t(m)] == white) {
                    colour_[size_t(m)] = grey;
                    calls.push_back({m, graph_.offsets[size_t(m)]});
                } else if (colour_[size_t(m)] == grey) {
                    for (auto at = calls.rbegin(); at->first != m; ++at)
                        cycle.push_back(at->first);
                    cycle.push_back(m);
                }
            }
            calls.clear();
        }
        for (int l : component)
            colour_[size_t(l)] = white;
        return cycle;
    }

    const LocationGraph& graph_;
    const std::vector<int>& entryRank_;
    std::vector<bool>& marks_;
    size_t n_;
    std::vector<std::vector<int>> parts_;
    std::vector<char> inPart_;
    std::vector<int> index_;
    std::vector<int> low_;
    std::vector<char> onStack_;
    std::vector<int> parent_;
    std::vector<char> colour_;
};

} // namespace

Process::Process(int n, std::string name)
    : locations_(size_t(n), nullptr), outgoing_(size_t(n)), incoming_(size_t(n)), marks_(size_t(n), false),
      name_(std::move(name))
{
}

void Process::setIndex(int p)
{
    index_ = p;
    for (size_t k = 0; k < transitions_.size(); ++k)
        transitions_[k]->setIndex(p, int(k));
}

void Process::analyse()
{
    size_t n = locations_.size();
    for (size_t l = 0; l < n; ++l) {
        locations_[l]->resizeChannelSets();
        locations_[l]->clearUrgentEdges();
        outgoing_[l].clear();
        incoming_[l].clear();
    }

    std::vector<uint8_t> selfLoops(n, noEdge);
    std::vector<Arc> arcs;
    arcs.reserve(transitions_.size());
    for (const TransitionHandle& edge : transitions_) {
        ControlState* source = edge->getSource();
        ControlState* target = edge->getTarget();
        int s = source->getNumber();
        int d = target->getNumber();
        edge->setProcess(this);
        outgoing_[size_t(s)].push_back(edge);
        incoming_[size_t(d)].push_back(edge);

        uint8_t kind = edgeKind(*edge);
        if (s == d)
            selfLoops[size_t(s)] = addEdgeKind(selfLoops[size_t(s)], kind);
        else
            arcs.push_back({s, d, kind});

        bool broadcast = false;
        bool urgent = false;
        for (int value : edge->getChannelValues()) {
            int id = std::abs(value);
            const ChannelInfoEntry& channel = ChannelInfo::byId(id);
            broadcast = broadcast || channel.broadcast;
            urgent = urgent || channel.urgent;
            if (channel.broadcast)
                continue;
            if (channel.urgent) {
                if (value < 0)
                    source->getUrgentSyncs().addReceive(id - 1);
                else
                    source->getUrgentSyncs().addSend(id - 1);
            }
            if (value < 0)
                source->getSyncs().addReceive(id - 1);
            else
                source->getSyncs().addSend(id - 1);
        }
        if (urgent) {
            if (!broadcast)
                source->addUrgentEdge(edge.get());
            else if (*edge->getChannelValues().begin() > 0)
                source->addUrgentBroadcastSender(edge.get());
        }
    }

    marks_.assign(n, false);
    if (initial_) {
        LocationGraph graph(n, arcs);
        std::vector<int> entryRank;
        markCycles(initial_->getNumber(), selfLoops, graph, marks_, entryRank);
        MissedCycleCover(graph, entryRank, marks_).run();
    }
}

void Process::print(std::ostream& out) const
{
    out << "Process: " << name_ << "\n";
    out << "  Process with " << locations_.size() << " states.\n";
    out << "States:\n";
    for (size_t l = 0; l < locations_.size(); ++l) {
        const ControlState* location = locations_[l];
        if (marks_[l])
            out << "  +" << location->getName() << "+ ";
        else
            out << "  " << location->getName() << " ";
        location->printInvariant(out);
        out << "\n";
    }
    out << "Transitions: \n";
    for (const TransitionHandle& edge : transitions_) {
        out << "  ";
        edge->printEdge(out, 0);
        out << "\n";
    }
    out << "\n";
}

void Process::accept(ModelVisitor& visitor)
{
    for (ControlState* location : locations_)
        location->accept(visitor);
    for (const TransitionHandle& edge : transitions_)
        edge->accept(visitor);
    visitor.visitProcess(this);
}
