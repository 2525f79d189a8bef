/*
 * Implements the base Variable. Value access throws Bug for the base kind, and increment is built
 * on the virtual getValue and setValue, so each subclass inherits it with its own bounds. The
 * scope tree is kept through parent links, and find walks them upward.
 */
#include "model/code/Variable.h"

#include "base/Exceptions.h"

#include <cstdint>

int Variable::getValue(PublicState&)
{
    throw Bug("Variable::getValue() should never be called.");
}

bool Variable::setValue(PublicState&, int)
{
    throw Bug("Variable::setValue() should never be called.");
}

bool Variable::increment(PublicState& state, int n)
{
    // The sum is taken in uint32_t so that overflow wraps instead of being undefined: INT_MAX plus
    // 1 becomes INT_MIN, and setValue then decides whether that value is accepted.
    return setValue(state, int(uint32_t(getValue(state)) + uint32_t(n)));
}

std::string Variable::getName() const
{
    return symbol_.empty() ? std::string() : symbol_.getName();
}

void Variable::print(std::ostream& out) const
{
    out << index_ << ": " << getName();
}

void Variable::addChild(Variable* child)
{
    // Children is created only on the first add, so leaf variables carry none.
    if (!children_)
        children_ = std::make_unique<Children>();
    children_->added.push_back(child);
    child->parent_ = this;
}

Variable* Variable::findChild(const VEKT::symbol_t& symbol) const
{
    const int count = getChildCount();
    for (int n = 0; n < count; ++n) {
        // at(n) serves both children added one by one and a run of table cells.
        Variable* child = children_->at(n);
        if (child->symbol_ == symbol)
            return child;
    }
    return nullptr;
}

Variable* Variable::find(const VEKT::symbol_t& symbol) const
{
    // This node's own children are searched before any ancestor's, so a nearer scope shadows an
    // outer one with the same symbol.
    for (const Variable* scope = this; scope; scope = scope->parent_)
        if (Variable* found = scope->findChild(symbol))
            return found;
    return nullptr;
}

std::ostream& operator<<(std::ostream& out, const Variable& variable)
{
    variable.print(out);
    return out;
}
