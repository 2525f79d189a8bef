#ifndef MODEL_PROCESS_H
#define MODEL_PROCESS_H

#include "base/Handle.h"
#include "base/Object.h"
#include "model/system/ModelVisitor.h"
#include "model/system/Transition.h"

#include <ostream>
#include <string>
#include <vector>

class ControlState;

// A compiled process: its locations (owned by the System's table), its
// edges, and per location the edges that leave and enter it. analyse
// files the edges, fills the locations' channel sets and computes the
// store marks.
class Process : public base::Object, public ModelElement {
public:
    // n null locations, n empty edge lists, no transitions, n clear marks,
    // index -1, no initial location.
    Process(int n, std::string name);
    ~Process() override = default;

    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    const std::string& getName() const { return name_; }
    int getIndex() const { return index_; }
    int getLocationCount() const { return int(locations_.size()); }

    ControlState* getInitialLocation() const { return initial_; }
    void setInitialLocation(ControlState* location) { initial_ = location; }
    // Location number i (0 <= i < n).
    ControlState* getLocation(int i) const { return locations_[size_t(i)]; }
    void setLocation(int i, ControlState* location) { locations_[size_t(i)] = location; }

    const std::vector<TransitionHandle>& getTransitions() const { return transitions_; }
    // Stores a copy of the edges; an edge's position is its edge number.
    void setTransitions(const std::vector<TransitionHandle>& transitions) { transitions_ = transitions; }

    // The edges leaving and entering location i, in edge order.
    const std::vector<TransitionHandle>& getOutgoing(int i) const { return outgoing_[size_t(i)]; }
    const std::vector<TransitionHandle>& getIncoming(int i) const { return incoming_[size_t(i)]; }
    void addOutgoing(int i, TransitionHandle edge) { outgoing_[size_t(i)].push_back(std::move(edge)); }
    void addIncoming(int i, TransitionHandle edge) { incoming_[size_t(i)].push_back(std::move(edge)); }

    // Gives every transition, in order, the process index p and its edge
    // number (0, 1, ...).
    void setIndex(int p);

    // Whether location number i carries a store mark.
    bool isMarked(int i) const { return marks_[size_t(i)]; }

    // Files every edge (its source's outgoing and target's incoming lists,
    // its process), rebuilds the locations' channel sets and urgent lists
    // from the edges and ChannelInfo, and computes the store marks from the
    // initial location. Every location, and every edge's source and target,
    // must be set. The lists are emptied first, so it may run again.
    void analyse();

    // "Process: " name; the location count; per location its name (between
    // "+" when marked) and invariant; per transition its edge.
    void print(std::ostream& out) const;

    // Every location, every transition, then visitProcess.
    void accept(ModelVisitor& visitor) override;

private:
    ControlState* initial_ = nullptr;
    std::vector<ControlState*> locations_;
    std::vector<std::vector<TransitionHandle>> outgoing_;
    std::vector<std::vector<TransitionHandle>> incoming_;
    std::vector<TransitionHandle> transitions_;
    int index_ = -1;
    std::vector<bool> marks_;
    std::string name_;
};

using ProcessHandle = base::Handle<Process>;

#endif
