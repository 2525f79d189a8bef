#include "model/property/PropertyEvaluation.h"

#include "model/code/Expressions.h"
#include "model/property/ClockExpr.h"
#include "model/property/TCTLExpressions.h"
#include "model/state/GlobalState.h"

#include <utility>

namespace {

// Sets of failing terms kept at once; more are rare and rebuilt.
constexpr size_t keptForms = 64;

// A part of the valuations: none, all, or where an expression holds.
struct Part {
    enum class Extent { none, all, some } extent = Extent::none;
    TCTLExpressionHandle expression;

    static Part none() { return {}; }
    static Part all() { return {Extent::all, nullptr}; }
    static Part where(TCTLExpressionHandle expression) { return {Extent::some, std::move(expression)}; }
};

Part both(const Part& a, const Part& b)
{
    if (a.extent == Part::Extent::none || b.extent == Part::Extent::none)
        return Part::none();
    if (a.extent == Part::Extent::all)
        return b;
    if (b.extent == Part::Extent::all)
        return a;
    return Part::where(new AndExpr(a.expression, b.expression));
}

Part either(const Part& a, const Part& b)
{
    if (a.extent == Part::Extent::all || b.extent == Part::Extent::all)
        return Part::all();
    if (a.extent == Part::Extent::none)
        return b;
    if (b.extent == Part::Extent::none)
        return a;
    return Part::where(new OrExpr(a.expression, b.expression));
}

TCTLExpressionHandle expressionOf(const Part& part)
{
    switch (part.extent) {
    case Part::Extent::none:
        return nullptr;
    case Part::Extent::all:
        return new TCTLExpressionAdaptor(new Constant(1));
    case Part::Extent::some:
        break;
    }
    return part.expression;
}

// Where a sub-property holds, does not hold (is false), and fails.
struct Split {
    Part holds;
    Part isFalse;
    Part fails;
};

bool cutsToPart(const Conjunction& conjunction)
{
    for (const TCTLExpressionHandle& term : conjunction)
        if (!term->evaluateCutsToPart())
            return false;
    return true;
}

void toForms(const TCTLExpressionHandle& holds, PropertyEvaluation::Forms& forms)
{
    if (holds)
        holds->toDNF(forms.holding);
    for (const Conjunction& conjunction : forms.holding)
        forms.holdingCutsToPart.push_back(cutsToPart(conjunction));
}

} // namespace

struct PropertyEvaluation::Node {
    enum class Kind { term, conjunction, disjunction };

    Kind kind = Kind::term;
    // The sub-property as compiled.
    TCTLExpressionHandle expression;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    // For a term that may fail, its index in terms_; -1 otherwise.
    int index = -1;
    // Whether some term of the sub-property may fail.
    bool mayFail = false;

    bool failsUnder(const std::vector<bool>& failing) const
    {
        if (!mayFail)
            return false;
        if (kind == Kind::term)
            return failing[size_t(index)];
        return left->failsUnder(failing) || right->failsUnder(failing);
    }

    Split split(const std::vector<bool>& failing) const
    {
        if (!failsUnder(failing))
            return {Part::where(expression), Part::where(expression->negate()), Part::none()};
        if (kind == Kind::term)
            return {Part::none(), Part::none(), Part::all()};
        const Split a = left->split(failing);
        const Split b = right->split(failing);
        // Where the left side cannot fail it is false exactly where it does
        // not hold, and the right side's parts need not exclude it.
        const bool leftDecides = !left->failsUnder(failing);
        if (kind == Kind::conjunction)
            return {both(a.holds, b.holds),
                    either(a.isFalse, leftDecides ? b.isFalse : both(a.holds, b.isFalse)),
                    either(a.fails, both(a.holds, b.fails))};
        return {either(a.holds, leftDecides ? b.holds : both(a.isFalse, b.holds)), both(a.isFalse, b.isFalse),
                either(a.fails, both(a.isFalse, b.fails))};
    }
};

PropertyEvaluation::PropertyEvaluation(const TCTLExpressionHandle& property, Use use)
    : property_(property), use_(use)
{
    root_ = build(property_);
    if (use_ == Use::holding)
        toForms(property_, plain_);
    else
        plain_.fails = property_->negate();
}

PropertyEvaluation::~PropertyEvaluation() = default;

std::unique_ptr<PropertyEvaluation::Node> PropertyEvaluation::term(const TCTLExpressionHandle& expression, Term parts)
{
    auto node = std::make_unique<Node>();
    node->expression = expression;
    for (Expression* part : parts.parts)
        node->mayFail = node->mayFail || part->mayFail();
    if (node->mayFail) {
        node->index = int(terms_.size());
        terms_.push_back(std::move(parts));
    }
    return node;
}

std::unique_ptr<PropertyEvaluation::Node> PropertyEvaluation::build(const TCTLExpressionHandle& expression)
{
    auto pair = [&](Node::Kind kind, TCTLExpression* left, TCTLExpression* right) {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->expression = expression;
        node->left = build(left);
        node->right = build(right);
        node->mayFail = node->left->mayFail || node->right->mayFail;
        return node;
    };
    if (auto* conjunction = dynamic_cast<AndExpr*>(expression.get()))
        return pair(Node::Kind::conjunction, conjunction->getLeft(), conjunction->getRight());
    if (auto* disjunction = dynamic_cast<OrExpr*>(expression.get()))
        return pair(Node::Kind::disjunction, disjunction->getLeft(), disjunction->getRight());
    if (auto* predicate = dynamic_cast<TCTLExpressionAdaptor*>(expression.get()))
        return term(expression, Term{{predicate->getExpression()}});
    auto* clocks = dynamic_cast<ClockExpr*>(expression.get());
    if (!clocks)
        return term(expression, Term{});
    // A conjunction of clock constraints is evaluated term by term, left
    // first.
    auto constraint = [&](const ClockConstraint& c) {
        return term(new ClockExpr(c), Term{{c.getI(), c.getJ(), c.getBound()}});
    };
    const std::vector<ClockConstraint>& constraints = clocks->getTerms();
    if (constraints.size() == 1)
        return term(expression, Term{{constraints[0].getI(), constraints[0].getJ(), constraints[0].getBound()}});
    std::unique_ptr<Node> chain = constraint(constraints[0]);
    for (size_t k = 1; k < constraints.size(); ++k) {
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::conjunction;
        node->left = std::move(chain);
        node->right = constraint(constraints[k]);
        node->mayFail = node->left->mayFail || node->right->mayFail;
        node->expression = k + 1 == constraints.size()
            ? expression
            : TCTLExpressionHandle(new AndExpr(node->left->expression, node->right->expression));
        chain = std::move(node);
    }
    return chain;
}

PropertyEvaluation::Forms PropertyEvaluation::formsFor(const std::vector<bool>& failing) const
{
    const Split split = root_->split(failing);
    Forms forms;
    if (use_ == Use::holding)
        toForms(expressionOf(split.holds), forms);
    else
        forms.fails = expressionOf(either(split.isFalse, split.fails));
    if (TCTLExpressionHandle fails = expressionOf(split.fails))
        fails->toDNF(forms.failing);
    return forms;
}

bool PropertyEvaluation::hasFailingForms() const
{
    // A single term fails on the whole zone or nowhere: its plain forms
    // say so when evaluated.
    return !terms_.empty() && root_->kind != Node::Kind::term;
}

const PropertyEvaluation::Forms& PropertyEvaluation::on(GlobalState& state)
{
    if (!hasFailingForms())
        return plain_;
    probe_.assign(terms_.size(), false);
    bool any = false;
    for (size_t k = 0; k < terms_.size(); ++k) {
        try {
            for (Expression* part : terms_[k].parts)
                part->evaluate(state);
        } catch (const CannotEvaluateExpression& failure) {
            probe_[k] = true;
            if (!any)
                failure_ = failure;
            any = true;
        }
    }
    if (!any)
        return plain_;
    auto found = byFailures_.find(probe_);
    if (found == byFailures_.end()) {
        if (byFailures_.size() >= keptForms)
            byFailures_.clear();
        found = byFailures_.emplace(probe_, formsFor(probe_)).first;
    }
    return found->second;
}

bool PropertyEvaluation::failsOn(const Forms& forms, const GlobalState& state)
{
    for (const Conjunction& conjunction : forms.failing) {
        StateList states;
        appendOwned(states, state.clone());
        StateListOwner owner(states);
        for (const TCTLExpressionHandle& term : conjunction) {
            term->restrict(states);
            if (states.empty())
                break;
        }
        if (!states.empty())
            return true;
    }
    return false;
}
