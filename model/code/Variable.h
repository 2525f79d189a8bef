#ifndef MODEL_VARIABLE_H
#define MODEL_VARIABLE_H

#include "parser/parsed/symbols.h"

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

class PublicState;

// An entry of a model's VariableTable: something compiled code names by
// index (a constant, clock, integer, meta variable, location, function
// parameter or local, array element or record field) and whose value it
// reads and writes through a state. Variables form a tree mirroring scopes
// and composite values; children stay in the order they were added.
// The base kind has no value: its getValue and setValue throw Bug.
class Variable {
public:
    // The exact class of a Variable, for the callers that treat some kinds
    // directly (the byte-code machine, the index collections).
    enum class Kind : uint8_t { Base, Constant, Clock, Regular, Meta, Location, Static };

    // Table index 0, no children, no parent.
    explicit Variable(VEKT::symbol_t symbol) : Variable(Kind::Base, std::move(symbol)) {}
    virtual ~Variable() = default;

    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    // Throws Bug "Variable::getValue() should never be called.".
    virtual int getValue(PublicState& state);
    // Stores `value`; false (nothing stored) when it is out of the
    // variable's bounds. The base throws Bug "Variable::setValue() should
    // never be called.".
    virtual bool setValue(PublicState& state, int value);
    // setValue(state, getValue(state) + n), the sum wrapping in 32 bits;
    // answers the write's answer.
    virtual bool increment(PublicState& state, int n);
    // The symbol's name ("" for the empty symbol).
    virtual std::string getName() const;
    // "<index>: <name>".
    virtual void print(std::ostream& out) const;

    Kind getKind() const { return kind_; }
    // The position in the VariableTable (what compiled code pushes).
    int getTableIndex() const { return index_; }
    void setTableIndex(int index) { index_ = index; }
    const VEKT::symbol_t& getSymbol() const { return symbol_; }

    Variable* getParent() const { return parent_; }
    // Appends `child` to the children and makes this its parent.
    // Precondition: `child` has no parent yet.
    void addChild(Variable* child);
    int getChildCount() const { return int(children_.size()); }
    // The n-th child from 0; null when n < 0 or there are no more.
    Variable* getChild(int n) const
    {
        return unsigned(n) < children_.size() ? children_[size_t(n)] : nullptr;
    }
    // The first child whose symbol is `symbol` (same node), null when none.
    Variable* findChild(const VEKT::symbol_t& symbol) const;
    // findChild here, then in the parent and so on up to the root; null
    // when no ancestor has it.
    Variable* find(const VEKT::symbol_t& symbol) const;

protected:
    Variable(Kind kind, VEKT::symbol_t symbol) : symbol_(std::move(symbol)), kind_(kind) {}

private:
    VEKT::symbol_t symbol_;
    Variable* parent_ = nullptr;
    std::vector<Variable*> children_;
    int index_ = 0;
    Kind kind_;
};

std::ostream& operator<<(std::ostream& out, const Variable& variable);

// Orders Variables of one table by their table index, so that sets of them
// iterate the same way on every run.
struct VariableOrder {
    bool operator()(const Variable* a, const Variable* b) const
    {
        return a->getTableIndex() < b->getTableIndex();
    }
};

using VariableSet = std::set<Variable*, VariableOrder>;

#endif
