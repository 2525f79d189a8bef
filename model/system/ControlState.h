#ifndef MODEL_CONTROL_STATE_H
#define MODEL_CONTROL_STATE_H

#include "model/code/Expression.h"
#include "model/system/ModelVisitor.h"
#include "model/system/SyncBitSet.h"
#include "model/property/TCTLExpression.h"

#include <ostream>
#include <string>
#include <vector>

class Process;
class Transition;

// One location of a compiled process. All locations of a model live in the
// System's table and keep their addresses for the life of the System.
// Process::analyse fills the channel sets and the urgent edge lists.
class ControlState : public ModelElement {
public:
    // Empty channel sets and lists, no invariant, no cost rate.
    ControlState(int id, Process* process, int number, std::string name, bool committed, bool urgent);
    // Fresh empty sets, lists and handles, then operator=.
    ControlState(const ControlState& other);
    // Copies number, committed, urgent, name, invariant text, id and
    // process; not the channel sets, lists or expressions.
    ControlState& operator=(const ControlState& other);
    ~ControlState() override = default;

    Process* getProcess() const { return process_; }
    // The position in the System's location table (global location id).
    int getId() const { return id_; }
    // The position within its process (the number the protocol uses).
    int getNumber() const { return number_; }
    bool isCommitted() const { return committed_; }
    bool isUrgent() const { return urgent_; }
    const std::string& getName() const { return name_; }

    // The invariant (null when none) and its source text.
    TCTLExpression* getInvariant() const { return invariant_.get(); }
    const std::string& getInvariantText() const { return invariantText_; }
    // Whether the invariant is missing or an adaptor over a non-zero
    // Constant: applying it can be skipped.
    bool hasTrivialInvariant() const { return trivialInvariant_; }
    // Stores the invariant (releasing the previous one) and its text.
    void setInvariant(TCTLExpressionHandle invariant, std::string text);

    Expression* getCostRate() const { return costRate_.get(); }
    void setCostRate(ExpressionHandle rate) { costRate_ = std::move(rate); }

    // The binary channels the outgoing edges receive and send on, and the
    // same restricted to urgent channels.
    SyncBitSet& getSyncs() { return syncs_; }
    const SyncBitSet& getSyncs() const { return syncs_; }
    SyncBitSet& getUrgentSyncs() { return urgentSyncs_; }
    const SyncBitSet& getUrgentSyncs() const { return urgentSyncs_; }
    // Outgoing edges on urgent binary channels.
    const std::vector<Transition*>& getUrgentEdges() const { return urgentEdges_; }
    // Outgoing edges that send on an urgent broadcast channel.
    const std::vector<Transition*>& getUrgentBroadcastSenders() const { return urgentBroadcastSenders_; }
    void addUrgentEdge(Transition* edge) { urgentEdges_.push_back(edge); }
    void addUrgentBroadcastSender(Transition* edge) { urgentBroadcastSenders_.push_back(edge); }

    // Replaces both channel sets by empty ones sized for the current
    // channel count (ChannelInfo).
    void resizeChannelSets();
    // Empties the urgent edge lists.
    void clearUrgentEdges();

    // "{ ", the invariant text, "}", a newline.
    void printInvariant(std::ostream& out) const;

    // visitControlState.
    void accept(ModelVisitor& visitor) override;

private:
    Process* process_;
    int id_;
    int number_;
    bool committed_;
    bool urgent_;
    std::string name_;
    SyncBitSet syncs_;
    SyncBitSet urgentSyncs_;
    std::vector<Transition*> urgentEdges_;
    std::vector<Transition*> urgentBroadcastSenders_;
    ExpressionHandle costRate_;
    TCTLExpressionHandle invariant_;
    std::string invariantText_;
    bool trivialInvariant_ = true;
};

#endif
