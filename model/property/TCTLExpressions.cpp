/*
 * Provides the boolean connectives of property expressions and the adaptor that turns a run-time
 * expression into a predicate. AndExpr and OrExpr each hold two handles and pass every operation
 * down to them. accept walks the operands left then right before the node's own visit. negate
 * applies De Morgan's laws. restrict narrows a caller's list of states in place. toDNF flattens a
 * tree into a list of conjunctions. makeConjunction merges two clock expressions into the first
 * one instead of building an AndExpr node.
 */
#include "model/property/TCTLExpressions.h"

#include "base/Exceptions.h"
#include "model/property/ClockExpr.h"
#include "model/code/Expressions.h"
#include "model/state/GlobalState.h"
#include "model/property/TCTLVisitor.h"

namespace {

// Only OrExpr prints through this helper, so one of its sides may be absent.
void printSide(std::ostream& out, const TCTLExpression* side)
{
    if (side)
        side->print(out);
    else
        out << "(NULL)";
}

} // namespace

// --- AndExpr ----------------------------------------------------------------

void AndExpr::accept(TCTLVisitor& visitor)
{
    // The operands are visited before the node itself, so a visitor sees the children of every
    // node before the node.
    left_->accept(visitor);
    right_->accept(visitor);
    visitor.visitAndExpr(this);
}

void AndExpr::print(std::ostream& out) const
{
    out << "(";
    left_->print(out);
    out << " and ";
    right_->print(out);
    out << ")";
}

// not(a and b) becomes (not a) or (not b).
TCTLExpressionHandle AndExpr::negate() { return new OrExpr(left_->negate(), right_->negate()); }

// The && short-circuits, so right is never evaluated on a state where left is false.
bool AndExpr::evaluate(PublicState& state) { return left_->evaluate(state) && right_->evaluate(state); }

void AndExpr::restrict(StateList& states)
{
    // Right restricts the states that left has already narrowed, so the result satisfies both
    // sides.
    left_->restrict(states);
    right_->restrict(states);
}

// Appends the cross product of the two forms. For example, 2 conjunctions on the left and 3 on the
// right append 6; if either side yields none, nothing is appended.
void AndExpr::toDNF(std::vector<Conjunction>& out)
{
    std::vector<Conjunction> left;
    std::vector<Conjunction> right;
    left_->toDNF(left);
    right_->toDNF(right);
    for (const Conjunction& a : left) {
        for (const Conjunction& b : right) {
            Conjunction both;
            both.reserve(a.size() + b.size());
            both.insert(both.end(), a.begin(), a.end());
            both.insert(both.end(), b.begin(), b.end());
            out.push_back(std::move(both));
        }
    }
}

// --- OrExpr -----------------------------------------------------------------

void OrExpr::accept(TCTLVisitor& visitor)
{
    if (left_)
        left_->accept(visitor);
    if (right_)
        right_->accept(visitor);
    visitor.visitOrExpr(this);
}

void OrExpr::print(std::ostream& out) const
{
    out << "(";
    printSide(out, left_.get());
    out << " or ";
    printSide(out, right_.get());
    out << ")";
}

// not(a or b) becomes (not a) and (not b), built through makeConjunction so that two clock sides
// merge into one ClockExpr.
TCTLExpressionHandle OrExpr::negate() { return makeConjunction(left_->negate(), right_->negate()); }

bool OrExpr::evaluate(PublicState&) { throw Bug("Calling OrExpr::evaluate() is unsafe"); }

void OrExpr::restrict(StateList& states)
{
    // Each side needs the full input, so right works on pool copies. owner guards the copies until
    // it is dismissed just before they are moved into states.
    StateList clones;
    StateListOwner owner(clones);
    for (GlobalState* state : states)
        clones.push_back(state->clone());
    left_->restrict(states);
    right_->restrict(clones);

    // Drops duplicates between the two results. A clone that some left state with the same trace
    // id contains (relation 1) is released. A left state whose relation to a clone passes
    // region::isIncluded is released instead, and the scan goes on.
    if (!states.empty() && !clones.empty()) {
        for (auto c = clones.begin(); c != clones.end();) {
            bool covered = false;
            for (auto l = states.begin(); l != states.end();) {
                if ((*l)->getTraceId() != (*c)->getTraceId()) {
                    ++l;
                    continue;
                }
                // relation is 0 whenever the locations or integer values differ, so only the zones
                // of discretely equal states can cause an erase.
                int relation = (*l)->relation(*c);
                if (relation == 1) {
                    covered = true;
                    break;
                }
                if (region::isIncluded(relation)) {
                    (*l)->release();
                    l = states.erase(l);
                } else {
                    ++l;
                }
            }
            if (covered) {
                (*c)->release();
                c = clones.erase(c);
            } else {
                ++c;
            }
        }
    }
    owner.dismiss();
    // The clones that survive follow the left results. For example, if left keeps s and right
    // keeps c, and s contains c, the list ends as [s].
    states.splice(states.end(), clones);
}

void OrExpr::toDNF(std::vector<Conjunction>& out)
{
    // Both forms are appended to out in turn; out is not cleared first.
    left_->toDNF(out);
    right_->toDNF(out);
}

// --- TCTLExpressionAdaptor --------------------------------------------------

bool TCTLExpressionAdaptor::isConstantTrue() const
{
    // Only a literal non-zero Constant counts; any other expression gives false, even one that can
    // never be 0.
    auto* constant = dynamic_cast<const Constant*>(expression_.get());
    return constant && constant->getValue() != 0;
}

void TCTLExpressionAdaptor::accept(TCTLVisitor& visitor) { visitor.visitTCTLExpressionAdaptor(this); }

void TCTLExpressionAdaptor::print(std::ostream&) const {}

TCTLExpressionHandle TCTLExpressionAdaptor::negate()
{
    // The new predicate wraps the same expression handle in a NotExpression rather than evaluating
    // it.
    return new TCTLExpressionAdaptor(new NotExpression(expression_));
}

bool TCTLExpressionAdaptor::evaluate(PublicState& state) { return expression_->evaluate(state) != 0; }

// --- makeConjunction --------------------------------------------------------

TCTLExpressionHandle makeConjunction(const TCTLExpressionHandle& a, const TCTLExpressionHandle& b)
{
    // Both operands must be clock conjunctions for the merge. a is changed in place and returned,
    // and b's terms are appended to it.
    if (a->getKind() == TCTLExpression::clockKind && b->getKind() == TCTLExpression::clockKind) {
        static_cast<ClockExpr*>(a.get())->append(*static_cast<ClockExpr*>(b.get()));
        return a;
    }
    return new AndExpr(a, b);
}
