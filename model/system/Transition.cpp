/*
 * Implements the compiled edge of a process. setSynchronisation and setGuard store the expressions
 * and texts and also work out once whether the synchronisation, the data guard and the clock guard
 * are constant, so that the search-time calls can answer without touching the state. During the
 * search, evaluateSynchronisation, evaluateDataGuard, applyGuard and applyAssignment run on a
 * PublicState. A guard that cannot be evaluated is reported when verbose and counts as false,
 * while failures of a synchronisation or an assignment pass to the caller. The text methods print
 * protocol references and edge descriptions.
 */
#include "model/system/Transition.h"

#include "base/Exceptions.h"
#include "model/system/ControlState.h"
#include "model/code/Expressions.h"
#include "model/system/Process.h"
#include "model/system/ResetIndicator.h"
#include "model/property/TCTLExpressions.h"
#include "model/tables/Verbose.h"

#include <iostream>

namespace {

// Shared by evaluateDataGuard and applyGuard, so that both report a failure with the same prefix;
// nothing is written unless verbose.
void reportGuardFailure(const CannotEvaluateExpression& failure)
{
    if (isVerbose())
        std::cerr << "Cannot evaluate guard: " << failure.what() << "\n";
}

void writeTabs(std::ostream& out, int tabs)
{
    for (int k = 0; k < tabs; ++k)
        out << "\t";
}

} // namespace

void Transition::setSynchronisation(ExpressionHandle synchronisation, const std::set<int>& channelValues,
                                    std::string text)
{
    synchronisation_ = std::move(synchronisation);
    channelValues_ = channelValues;
    synchronisationText_ = std::move(text);
    // A Constant synchronisation is cached, so evaluateSynchronisation returns
    // synchronisationValue_ without evaluating; for any other expression the cached value stays 0
    // and the expression runs on each call.
    auto* constant = dynamic_cast<const Constant*>(synchronisation_.get());
    constantSynchronisation_ = constant != nullptr;
    synchronisationValue_ = constant ? constant->getValue() : 0;
}

void Transition::setGuard(ExpressionHandle dataGuard, TCTLExpressionHandle clockGuard, std::string text)
{
    dataGuard_ = std::move(dataGuard);
    clockGuard_ = std::move(clockGuard);
    guardText_ = std::move(text);
    auto* constant = dynamic_cast<const Constant*>(dataGuard_.get());
    // A missing data guard counts as a constant true; a Constant 0 becomes a constant false, so
    // evaluateDataGuard rejects the edge without evaluating anything.
    constantDataGuard_ = !dataGuard_ || constant;
    dataGuardValue_ = !dataGuard_ || (constant && constant->getValue() != 0);
    auto* adaptor = dynamic_cast<const TCTLExpressionAdaptor*>(clockGuard_.get());
    // Only a missing clock guard, or an adaptor that reports isConstantTrue, lets applyGuard skip
    // conjoining with the zone.
    trivialClockGuard_ = !clockGuard_ || (adaptor && adaptor->isConstantTrue());
}

void Transition::setAssignment(ExpressionHandle assignment, std::string text)
{
    assignment_ = std::move(assignment);
    assignmentText_ = std::move(text);
}

// The read clocks are dropped; only the written ones are kept, and getResetClocks returns them.
void Transition::setResetClocks(const std::set<int>&, const std::set<int>& written) { writtenClocks_ = written; }

void Transition::setWrittenVariables(const std::set<int>& read, const std::set<int>& written)
{
    readVariables_ = read;
    writtenVariables_ = written;
}

void Transition::setIndex(int processIndex, int edgeNumber)
{
    processIndex_ = processIndex;
    edgeNumber_ = edgeNumber;
}

int Transition::evaluateSynchronisation(PublicState& state) const
{
    if (constantSynchronisation_)
        return synchronisationValue_;
    return synchronisation_->evaluate(state);
}

bool Transition::evaluateDataGuard(PublicState& state) const
{
    if (constantDataGuard_)
        return dataGuardValue_;
    try {
        return dataGuard_->evaluate(state) != 0;
    } catch (const CannotEvaluateExpression& failure) {
        reportGuardFailure(failure);
        return false;
    }
}

bool Transition::applyGuard(PublicState& state) const
{
    if (trivialClockGuard_)
        return true;
    try {
        return clockGuard_->evaluate(state);
    } catch (const CannotEvaluateExpression& failure) {
        reportGuardFailure(failure);
        return false;
    }
}

void Transition::applyAssignment(PublicState& state) const
{
    if (assignment_)
        assignment_->evaluate(state);
}

void Transition::computeResetValues(PublicState& state, float* values) const
{
    // With no assignment, values keeps whatever the caller put there.
    if (!assignment_)
        return;
    ResetIndicator indicator(state, values);
    assignment_->evaluate(indicator);
}

// Edges are counted from 1 here: processIndex 2 with edgeNumber 0 writes "2 1".
void Transition::writeReference(std::ostream& out) const { out << processIndex_ << " " << edgeNumber_ + 1 << "\n"; }

void Transition::printEdge(std::ostream& out, int tabs) const
{
    const std::string& process = process_->getName();
    writeTabs(out, tabs);
    out << process << "." << source_->getName() << "->" << process << "." << target_->getName() << " { ";
    // The second run of tabs goes on the same line, after " { " and before the guard text.
    writeTabs(out, tabs);
    out << guardText_ << ", " << synchronisationText_ << ", " << assignmentText_ << " }";
}

void Transition::printList(std::ostream& out, const Transition* const* edges)
{
    // Stops at the first null pointer, so an array whose first entry is null prints nothing.
    for (; *edges; ++edges) {
        (*edges)->printEdge(out, 0);
        out << "\n";
    }
}

void Transition::print(std::ostream&) const { throw Bug("Transition::print() should NOT be used !!"); }

void Transition::accept(ModelVisitor& visitor) { visitor.visitTransition(this); }
