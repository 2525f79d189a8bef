/*
 * Finds statically which Variables of the tree under a scope a parsed expression may denote, read
 * or is sure to write. resolve fixes a single Variable for an lvalue. collectReads gathers every
 * Variable an lvalue may denote, widening an unknown index to every element. collectUpdateReads
 * walks a whole expression and, through denote, adds each operand it reads with all its
 * sub-variables. collectWrites keeps only writes made on every path. Identifiers pass first
 * through binding and argumentOf, which substitute the bound expression, and otherwise through
 * find, which caches the scope lookup per symbol.
 */
#include "model/compile/VariableAccessCollector.h"

#include "parser/parsed/TimedAutomataSystem.h"

#include <algorithm>
#include <climits>
#include <utility>

using VEKT::expression_t;
using VEKT::type_t;
namespace kind = VEKT::kind;

// The range analyser is built over the interpreter's valuation here, so that valuation must stay
// unchanged for the collector's whole life.
VariableAccessCollector::VariableAccessCollector(VEKT::Interpreter& interpreter, Variable* scope)
    : interpreter_(interpreter), ranges_(std::as_const(interpreter).getValuation()), scope_(scope)
{
}

const expression_t* VariableAccessCollector::binding(const expression_t& identifier) const
{
    const VEKT::symbol_t symbol = identifier.getSymbol();
    if (symbol.empty())
        return nullptr;
    const VEKT::valuation_t& valuation = std::as_const(interpreter_).getValuation();
    const auto bound = valuation.find(symbol);
    if (bound == valuation.end() || bound->second.empty())
        return nullptr;
    // A value parameter that can change is a variable of its process.
    const type_t type = symbol.getType();
    if (!type.empty() && !type.hasPrefix(type_t::REFERENCE) && !type.hasPrefix(type_t::CONSTANT))
        return nullptr;
    return &bound->second;
}

Variable* VariableAccessCollector::find(const expression_t& identifier)
{
    const VEKT::symbol_t symbol = identifier.getSymbol();
    if (symbol.empty())
        return nullptr;
    // The map entry is created on the first look; a null result from scope_->find stays null in
    // the map and is looked up again on each later call.
    Variable*& variable = found_[symbol];
    if (!variable)
        variable = scope_->find(symbol);
    return variable;
}

// Qualifies only for a reference-typed field access whose left side is an identifier of process
// type with a template in its user data; getIndex picks the template's frame symbol, whose
// argument the process record maps.
const expression_t* VariableAccessCollector::argumentOf(const expression_t& field)
{
    const type_t type = field.getType();
    if (type.empty() || !type.hasPrefix(type_t::REFERENCE) || field[0].getKind() != kind::IDENTIFIER)
        return nullptr;
    const VEKT::symbol_t process = field[0].getSymbol();
    if (process.empty() || process.getType().empty() || process.getType().getBase() != type_t::processType())
        return nullptr;
    const auto* record = static_cast<const VEKT::process_t*>(process.getUserData());
    if (!record || !record->templ || field.getIndex() < 0 || field.getIndex() >= record->templ->frame.getSize())
        return nullptr;
    const auto argument = record->arguments.find(record->templ->frame[field.getIndex()]);
    return argument == record->arguments.end() ? nullptr : &argument->second;
}

Variable* VariableAccessCollector::resolve(const expression_t& e)
{
    if (e.empty())
        return nullptr;
    const int32_t k = e.getKind();
    switch (k) {
    case kind::IDENTIFIER:
        if (const expression_t* argument = binding(e))
            return resolve(*argument);
        return find(e);
    // The element is fixed only when the index range is one value: a range [3,3] gives child 3,
    // while [0,1] or an undefined range gives null.
    case kind::ARRAY_ELEMENT: {
        VEKT::range_t index;
        try {
            index = ranges_.getRange(e[1]);
        } catch (const VEKT::UndefinedRangeException&) {
            return nullptr;
        }
        if (index.lower != index.upper)
            return nullptr;
        Variable* array = resolve(e[0]);
        return array ? array->getChild(index.lower) : nullptr;
    }
    case kind::FIELD_ACCESS: {
        if (const expression_t* argument = argumentOf(e))
            return resolve(*argument);
        Variable* record = resolve(e[0]);
        return record ? record->getChild(e.getIndex()) : nullptr;
    }
    case kind::PRE_INCREMENT:
    case kind::PRE_DECREMENT:
        return resolve(e[0]);
    // Both branches must denote the same Variable; otherwise the one taken depends on the
    // condition and nothing is fixed.
    case kind::INLINE_IF: {
        Variable* first = resolve(e[1]);
        return first == resolve(e[2]) ? first : nullptr;
    }
    case kind::COMMA:
        return resolve(e[1]);
    default:
        // An assignment denotes its left side, as the pre-increments above do.
        return kind::isAssignment(k) ? resolve(e[0]) : nullptr;
    }
}

void VariableAccessCollector::collectReads(const expression_t& e, VariableSet& variables)
{
    if (e.empty())
        return;
    const int32_t k = e.getKind();
    switch (k) {
    case kind::IDENTIFIER:
        if (const expression_t* argument = binding(e))
            collectReads(*argument, variables);
        else if (Variable* variable = find(e))
            variables.insert(variable);
        return;
    case kind::ARRAY_ELEMENT: {
        VariableSet arrays;
        collectReads(e[0], arrays);
        // An undefined range stays INT_MIN..INT_MAX and is clamped to the children, so every
        // element is added; for example, a range [-2,5] on an array of 4 children gives last =
        // min(3,5) = 3 and adds children 0 to 3.
        VEKT::range_t index(INT_MIN, INT_MAX);
        try {
            index = ranges_.getRange(e[1]);
        } catch (const VEKT::UndefinedRangeException&) {
        }
        for (Variable* array : arrays) {
            const int last = std::min(array->getChildCount() - 1, index.upper);
            for (int n = std::max(0, index.lower); n <= last; ++n)
                variables.insert(array->getChild(n));
        }
        return;
    }
    case kind::FIELD_ACCESS: {
        if (const expression_t* argument = argumentOf(e)) {
            collectReads(*argument, variables);
            return;
        }
        VariableSet records;
        collectReads(e[0], records);
        for (Variable* record : records)
            if (Variable* field = record->getChild(e.getIndex()))
                variables.insert(field);
        return;
    }
    case kind::PRE_INCREMENT:
    case kind::PRE_DECREMENT:
        collectReads(e[0], variables);
        return;
    case kind::INLINE_IF:
        collectReads(e[1], variables);
        collectReads(e[2], variables);
        return;
    case kind::COMMA:
        collectReads(e[1], variables);
        return;
    default:
        if (kind::isAssignment(k))
            collectReads(e[0], variables);
        return;
    }
}

// Reading an operand reads its whole value, so each Variable it may denote is expanded to all its
// sub-variables.
void VariableAccessCollector::denote(const expression_t& e, VariableSet& variables)
{
    VariableSet denoted;
    collectReads(e, denoted);
    addChildren(denoted, variables);
}

void VariableAccessCollector::collectUpdateReads(const expression_t& e, VariableSet& variables)
{
    if (e.empty())
        return;
    const int32_t k = e.getKind();
    // Relies on the arithmetic kinds from ADD to MAXIMUM and the comparisons from LESS to GREATER
    // being numbered contiguously; both operands are read.
    if ((k >= kind::ADD && k <= kind::MAXIMUM) || (k >= kind::LESS && k <= kind::GREATER)) {
        collectUpdateReads(e[0], variables);
        collectUpdateReads(e[1], variables);
        denote(e[0], variables);
        denote(e[1], variables);
        return;
    }
    // An assignment reads its right side whole; its left side is only walked for reads inside it,
    // such as index expressions.
    if (kind::isAssignment(k)) {
        collectUpdateReads(e[0], variables);
        collectUpdateReads(e[1], variables);
        denote(e[1], variables);
        return;
    }
    switch (k) {
    case kind::RATE:
    case kind::NOT:
    case kind::POST_INCREMENT:
    case kind::PRE_INCREMENT:
    case kind::POST_DECREMENT:
    case kind::PRE_DECREMENT:
    case kind::UNARY_MINUS:
        collectUpdateReads(e[0], variables);
        denote(e[0], variables);
        return;
    // The index is read; the element itself is denoted by whatever operator uses it.
    case kind::ARRAY_ELEMENT:
        collectUpdateReads(e[0], variables);
        collectUpdateReads(e[1], variables);
        denote(e[1], variables);
        return;
    case kind::FIELD_ACCESS:
    case kind::SYNC:
        collectUpdateReads(e[0], variables);
        return;
    // Only the condition is denoted here; the branches are denoted by the operator that uses the
    // inline if's result.
    case kind::INLINE_IF:
        collectUpdateReads(e[0], variables);
        collectUpdateReads(e[1], variables);
        collectUpdateReads(e[2], variables);
        denote(e[0], variables);
        return;
    case kind::COMMA:
        collectUpdateReads(e[0], variables);
        collectUpdateReads(e[1], variables);
        return;
    default:
        return;
    }
}

void VariableAccessCollector::collectWrites(const expression_t& e, VariableSet& variables)
{
    if (e.empty())
        return;
    const int32_t k = e.getKind();
    // These operators write nothing themselves, but their operands may, such as an increment
    // inside an index.
    if ((k >= kind::ADD && k <= kind::SHIFT_RIGHT) || k == kind::MINIMUM || k == kind::MAXIMUM
        || (k >= kind::LESS && k <= kind::GREATER) || k == kind::ARRAY_ELEMENT || k == kind::COMMA) {
        collectWrites(e[0], variables);
        collectWrites(e[1], variables);
        return;
    }
    if (kind::isAssignment(k)) {
        collectWrites(e[1], variables);
        // A statically fixed target is written as a whole, with all its sub-variables; an
        // unresolved target adds nothing, since no single Variable is sure to be written.
        if (Variable* target = resolve(e[0]))
            addWithChildren(target, variables);
        return;
    }
    switch (k) {
    // For AND and OR only the left operand is walked, as the right one may not be evaluated.
    case kind::AND:
    case kind::OR:
    case kind::RATE:
    case kind::NOT:
    case kind::UNARY_MINUS:
    case kind::FIELD_ACCESS:
        collectWrites(e[0], variables);
        return;
    case kind::POST_INCREMENT:
    case kind::PRE_INCREMENT:
    case kind::POST_DECREMENT:
    case kind::PRE_DECREMENT:
        collectWrites(e[0], variables);
        // An increment writes just the Variable it resolves to, without its children.
        if (Variable* target = resolve(e[0]))
            variables.insert(target);
        return;
    // Only writes made in both branches are sure, so the intersection of the two branch sets is
    // kept.
    case kind::INLINE_IF: {
        collectWrites(e[0], variables);
        VariableSet first, second;
        collectWrites(e[1], first);
        collectWrites(e[2], second);
        for (Variable* variable : first)
            if (second.count(variable))
                variables.insert(variable);
        return;
    }
    default:
        return;
    }
}

void VariableAccessCollector::addWithChildren(Variable* variable, VariableSet& variables)
{
    // Walks the subtree with an explicit stack; the set keeps each Variable once.
    std::vector<Variable*> pending{variable};
    while (!pending.empty()) {
        Variable* next = pending.back();
        pending.pop_back();
        variables.insert(next);
        for (int k = 0; k < next->getChildCount(); ++k)
            pending.push_back(next->getChild(k));
    }
}

void VariableAccessCollector::addChildren(const VariableSet& from, VariableSet& to)
{
    for (Variable* variable : from)
        addWithChildren(variable, to);
}
