#ifndef MODEL_TRANSITION_H
#define MODEL_TRANSITION_H

#include "base/Handle.h"
#include "base/Object.h"
#include "model/code/Expression.h"
#include "model/system/ModelVisitor.h"
#include "model/property/TCTLExpression.h"

#include <ostream>
#include <set>
#include <string>

class ControlState;
class Process;
class PublicState;

// One compiled edge of a process. Channel values: a synchronisation on the
// channel with id k has the value k when it sends and -k when it receives;
// 0 means no synchronisation. The sign of the smallest channel value gives
// the edge's direction.
//
// The setters note what every successor would otherwise recompute: a
// synchronisation that is a Constant, a data guard that is a Constant and a
// clock guard that is an adaptor over a non-zero Constant.
class Transition : public base::Object, public ModelElement {
public:
    // Empty texts, no locations, process index -1, no expressions, empty
    // sets.
    Transition() = default;
    ~Transition() override = default;

    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    // --- Construction (compilation) ---------------------------------------

    void setSource(ControlState* source) { source_ = source; }
    void setTarget(ControlState* target) { target_ = target; }
    // Stores the synchronisation (releasing the previous one), a copy of
    // its channel values and its text.
    void setSynchronisation(ExpressionHandle synchronisation, const std::set<int>& channelValues, std::string text);
    void setGuard(ExpressionHandle dataGuard, TCTLExpressionHandle clockGuard, std::string text);
    void setAssignment(ExpressionHandle assignment, std::string text);
    // Keeps the written clocks (indices in ClockInfo).
    void setResetClocks(const std::set<int>& read, const std::set<int>& written);
    // Keeps the integer variables read and written (integer-vector indices).
    void setWrittenVariables(const std::set<int>& read, const std::set<int>& written);
    void setProcess(Process* process) { process_ = process; }
    // Process::setIndex numbers its edges.
    void setIndex(int processIndex, int edgeNumber);

    // --- Reading ----------------------------------------------------------

    ControlState* getSource() const { return source_; }
    ControlState* getTarget() const { return target_; }
    Process* getProcess() const { return process_; }
    int getProcessIndex() const { return processIndex_; }
    // The position in the process's transitions, from 0.
    int getEdgeNumber() const { return edgeNumber_; }
    Expression* getSynchronisation() const { return synchronisation_.get(); }
    TCTLExpression* getClockGuard() const { return clockGuard_.get(); }
    Expression* getDataGuard() const { return dataGuard_.get(); }
    Expression* getAssignment() const { return assignment_.get(); }
    const std::set<int>& getChannelValues() const { return channelValues_; }
    const std::set<int>& getResetClocks() const { return writtenClocks_; }
    const std::set<int>& getReadVariables() const { return readVariables_; }
    const std::set<int>& getWrittenVariables() const { return writtenVariables_; }
    const std::string& getGuardText() const { return guardText_; }
    const std::string& getSynchronisationText() const { return synchronisationText_; }
    const std::string& getAssignmentText() const { return assignmentText_; }

    // Whether the synchronisation is a Constant; its value then.
    bool hasConstantSynchronisation() const { return constantSynchronisation_; }
    int getConstantSynchronisation() const { return synchronisationValue_; }
    // The clock guard holds everywhere (missing, or an adaptor over a
    // non-zero Constant); applyGuard then does nothing.
    bool hasTrivialClockGuard() const { return trivialClockGuard_; }
    // The data guard is a Constant (missing counts as true); its truth then.
    bool hasConstantDataGuard() const { return constantDataGuard_; }
    bool getConstantDataGuard() const { return dataGuardValue_; }

    // --- Use by the search ------------------------------------------------

    // The channel value on the state (the constant when there is one).
    // Failures throw CannotEvaluateExpression.
    int evaluateSynchronisation(PublicState& state) const;
    // The data guard is not 0 on the state. CannotEvaluateExpression counts
    // as false ("Cannot evaluate guard: " on standard error when verbose);
    // other exceptions pass.
    bool evaluateDataGuard(PublicState& state) const;
    // Conjoins the clock guard with the state's zone; false when the zone
    // becomes empty (it is then left emptied) or the guard cannot be
    // evaluated (handled as in evaluateDataGuard).
    bool applyGuard(PublicState& state) const;
    // Runs the assignment, if any, on the state (its value dropped).
    // Failures throw CannotEvaluateExpression.
    void applyAssignment(PublicState& state) const;
    // Runs the assignment on a ResetIndicator over the state: every clock
    // reset stores its value at the clock's index of values (one float per
    // clock of ClockInfo); the state is untouched.
    void computeResetValues(PublicState& state, float* values) const;

    // --- Text -------------------------------------------------------------

    // The protocol reference: process index, " ", edge number + 1, newline.
    void writeReference(std::ostream& out) const;
    // tabs tabs, P.source->P.target, " { ", tabs tabs, guard, ", ", sync,
    // ", ", assignment, " }". The edge must belong to an analysed process.
    void printEdge(std::ostream& out, int tabs) const;
    // printEdge(out, 0) and a newline per edge of a null-terminated array.
    static void printList(std::ostream& out, const Transition* const* edges);
    // Not for edges: throws Bug.
    void print(std::ostream& out) const;

    // visitTransition.
    void accept(ModelVisitor& visitor) override;

private:
    std::string guardText_;
    std::string synchronisationText_;
    std::string assignmentText_;
    ControlState* source_ = nullptr;
    ControlState* target_ = nullptr;
    int processIndex_ = -1;
    Process* process_ = nullptr;
    int edgeNumber_ = 0;
    ExpressionHandle synchronisation_;
    TCTLExpressionHandle clockGuard_;
    ExpressionHandle dataGuard_;
    ExpressionHandle assignment_;
    std::set<int> channelValues_;
    std::set<int> writtenClocks_;
    std::set<int> readVariables_;
    std::set<int> writtenVariables_;

    bool constantSynchronisation_ = false;
    int synchronisationValue_ = 0;
    bool trivialClockGuard_ = true;
    bool constantDataGuard_ = true;
    bool dataGuardValue_ = true;
};

using TransitionHandle = base::Handle<Transition>;

#endif
