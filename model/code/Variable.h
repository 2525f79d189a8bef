#ifndef MODEL_VARIABLE_H
#define MODEL_VARIABLE_H

#include "parser/parsed/symbols.h"

#include <cstdint>
#include <memory>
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
    // Precondition: `child` has no parent yet, and the children are not a
    // run of table entries.
    void addChild(Variable* child);
    int getChildCount() const { return children_ ? children_->count() : 0; }
    // The n-th child from 0; null when n < 0 or there are no more.
    Variable* getChild(int n) const { return children_ ? children_->at(n) : nullptr; }
    // The first child whose symbol is `symbol` (same node), null when none.
    Variable* findChild(const VEKT::symbol_t& symbol) const;
    // findChild here, then in the parent and so on up to the root; null
    // when no ancestor has it.
    Variable* find(const VEKT::symbol_t& symbol) const;

protected:
    Variable(Kind kind, VEKT::symbol_t symbol) : symbol_(std::move(symbol)), kind_(kind) {}

private:
    friend class VariableTable;

    // The children: added one by one, or a run of consecutive entries of
    // the table (the cells of an array), which costs nothing per child.
    struct Children {
        std::vector<Variable*> added;
        const std::vector<Variable*>* table = nullptr;
        int first = 0;
        int cells = 0;

        int count() const { return table ? cells : int(added.size()); }
        Variable* at(int n) const
        {
            if (table)
                return unsigned(n) < unsigned(cells) ? (*table)[size_t(first) + size_t(n)] : nullptr;
            return unsigned(n) < added.size() ? added[size_t(n)] : nullptr;
        }
    };

    VEKT::symbol_t symbol_;
    Variable* parent_ = nullptr;
    std::unique_ptr<Children> children_;
    int index_ = 0;
    Kind kind_;
    // Laid out by the table in a block of its own rather than allocated
    // alone.
    bool inBlock_ = false;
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
