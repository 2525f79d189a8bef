#ifndef MODEL_VARIABLE_KINDS_H
#define MODEL_VARIABLE_KINDS_H

#include "model/code/Variable.h"

class ControlState;

// A value known at compilation: constants, scope entries (the table's root,
// processes, functions, the entries of arrays and records). It cannot be
// written: setValue throws Bug.
class ConstantVariable final : public Variable {
public:
    ConstantVariable(VEKT::symbol_t symbol, int value)
        : Variable(Kind::Constant, std::move(symbol)), value_(value)
    {
    }

    int getConstantValue() const { return value_; }

    int getValue(PublicState&) override { return value_; }
    // "<index>: const <name> = <value>".
    void print(std::ostream& out) const override;

private:
    int value_;
};

// A clock. Its value is the clock's index in the zone, not a time; writing
// resets the clock.
class ClockVariable final : public Variable {
public:
    ClockVariable(VEKT::symbol_t symbol, int clock) : Variable(Kind::Clock, std::move(symbol)), clock_(clock) {}

    int getClockIndex() const { return clock_; }

    int getValue(PublicState& state) override;
    // Resets the clock to `value` and answers true. With the zone
    // untouched: false for a negative value, ClockBoundOutOfRange for one
    // at or above the constant of DBM_INFINITY.
    bool setValue(PublicState& state, int value) override;
    // The ClockInfo row's name. Precondition: the row exists.
    std::string getName() const override;

private:
    int clock_;
};

// An integer or boolean variable (or element of one), stored in the state's
// integer values at the index of its integer VariableInfo row.
class RegularVariable final : public Variable {
public:
    RegularVariable(VEKT::symbol_t symbol, int index);

    // The index into the integer values (and the integer VariableInfo).
    int getIndex() const { return index_; }
    // min <= value <= max of the row. A missing row throws RuntimeError
    // "Index out of range in VariableInfo.".
    bool accepts(int value) const;

    int getValue(PublicState& state) override;
    // Stores a value within the row's bounds and answers true; otherwise
    // false and nothing stored.
    bool setValue(PublicState& state, int value) override;
    // The row's name; a missing row throws RuntimeError.
    std::string getName() const override;

private:
    int index_;
};

// A meta variable: as RegularVariable over the state's meta values and the
// meta VariableInfo.
class MetaVariable final : public Variable {
public:
    MetaVariable(VEKT::symbol_t symbol, int index);

    int getIndex() const { return index_; }
    bool accepts(int value) const;

    int getValue(PublicState& state) override;
    bool setValue(PublicState& state, int value) override;
    std::string getName() const override;

private:
    int index_;
};

// A location of a process: 1 when the process is there, else 0. It cannot
// be written: setValue throws Bug.
class Location final : public Variable {
public:
    Location(VEKT::symbol_t symbol, int process, ControlState* location)
        : Variable(Kind::Location, std::move(symbol)), process_(process), location_(location)
    {
    }

    int getProcess() const { return process_; }
    ControlState* getControlState() const { return location_; }

    int getValue(PublicState& state) override;
    // The ControlState's name.
    std::string getName() const override;

private:
    int process_;
    ControlState* location_;
};

// Storage outside states (function parameters and locals, temporaries):
// the value lives in the variable itself, starting at 0.
class StaticVariable final : public Variable {
public:
    StaticVariable(VEKT::symbol_t symbol, std::string name, int min, int max)
        : Variable(Kind::Static, std::move(symbol)), name_(std::move(name)), min_(min), max_(max)
    {
    }

    int getMin() const { return min_; }
    int getMax() const { return max_; }

    int getValue(PublicState&) override { return value_; }
    // Stores a value within [min, max] and answers true; otherwise false.
    bool setValue(PublicState&, int value) override
    {
        if (value < min_ || value > max_)
            return false;
        value_ = value;
        return true;
    }
    // Its own name.
    std::string getName() const override;

private:
    std::string name_;
    int min_;
    int max_;
    int value_ = 0;
};

#endif
