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
// the depths of the path's marked locations in an ordered set.
void markCycles(int initial, const std::vector<uint8_t>& selfLoops, std::vector<Arc>& arcs, std::vector<bool>& marks)
{
    size_t n = marks.size();
    LocationGraph graph(n, arcs);

    std::vector<char> visited(n, 0);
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
        visited[size_t(l)] = 1;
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
            if (!visited[size_t(m)])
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
    if (initial_)
        markCycles(initial_->getNumber(), selfLoops, arcs, marks_);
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
