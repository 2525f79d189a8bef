#ifndef TESTS_MODEL_HAND_BUILT_MODEL_H
#define TESTS_MODEL_HAND_BUILT_MODEL_H

// Compiled-model pieces built by hand: small test expressions and a builder
// of a System from process and location lists.

#include "base/Exceptions.h"
#include "model/tables/ChannelInfo.h"
#include "model/property/ClockExpr.h"
#include "model/tables/ClockInfo.h"
#include "model/system/ControlState.h"
#include "model/code/Expressions.h"
#include "model/state/GlobalState.h"
#include "model/system/Process.h"
#include "model/state/PublicState.h"
#include "model/system/System.h"
#include "model/property/TCTLExpressions.h"
#include "model/system/Transition.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/Verbose.h"

#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

inline void clearTables()
{
    ClockInfo::clear();
    ClockInfo::setTimeClock(-1);
    ChannelInfo::clear();
    VariableInfo::integers().clear();
    VariableInfo::metas().clear();
    setVerbose(false);
}

// The value of integer variable `index`; counts its evaluations.
class IntegerValue : public Expression {
public:
    explicit IntegerValue(int index, int* evaluations = nullptr) : index_(index), evaluations_(evaluations) {}
    void accept(ExpressionVisitor&) override {}
    int evaluate(PublicState& state) override
    {
        if (evaluations_)
            ++*evaluations_;
        return state.getVariables()[index_];
    }

private:
    int index_;
    int* evaluations_;
};

// integer[index] += delta; yields 0.
class AddToInteger : public Expression {
public:
    AddToInteger(int index, int delta) : index_(index), delta_(delta) {}
    void accept(ExpressionVisitor&) override {}
    int evaluate(PublicState& state) override
    {
        state.getVariables()[index_] += delta_;
        return 0;
    }

private:
    int index_;
    int delta_;
};

// Resets a clock; yields 0.
class ClockReset : public Expression {
public:
    ClockReset(int clock, int value) : clock_(clock), value_(value) {}
    void accept(ExpressionVisitor&) override {}
    int evaluate(PublicState& state) override
    {
        state.resetClock(clock_, value_);
        return 0;
    }

private:
    int clock_;
    int value_;
};

// Fails as compiled code does on a division by zero.
class Failing : public Expression {
public:
    void accept(ExpressionVisitor&) override {}
    int evaluate(PublicState&) override { throw CannotEvaluateExpression("Division by zero at line %d", 7); }
};

// Appends its name to a log and yields its value.
class Logged : public Expression {
public:
    Logged(std::string name, std::string* log, int value = 1) : name_(std::move(name)), log_(log), value_(value) {}
    void accept(ExpressionVisitor&) override {}
    int evaluate(PublicState&) override
    {
        *log_ += name_;
        return value_;
    }

private:
    std::string name_;
    std::string* log_;
    int value_;
};

// x_i - x_j < bound (strict) or <= bound, over constants.
inline ClockConstraint constantTerm(int i, int j, int bound, bool strict)
{
    std::set<int> is = i == 0 ? std::set<int>{} : std::set<int>{i};
    std::set<int> js = j == 0 ? std::set<int>{} : std::set<int>{j};
    return ClockConstraint(new Constant(i), new Constant(j), new Constant(bound), strict, is, js, bound, bound);
}

inline TCTLExpressionHandle clockTerm(int i, int j, int bound, bool strict)
{
    return new ClockExpr(constantTerm(i, j, bound, strict));
}

inline TCTLExpressionHandle predicate(ExpressionHandle expression)
{
    return new TCTLExpressionAdaptor(std::move(expression));
}

// Captures standard error while it lives.
class ErrorCapture {
public:
    ErrorCapture() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~ErrorCapture() { std::cerr.rdbuf(old_); }
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

// A System built from process specs. A location name may end in ":c"
// (committed) or ":u" (urgent); the first location is initial.
struct ProcessSpec {
    std::string name;
    std::vector<std::string> locations;
};

class HandBuiltModel {
public:
    explicit HandBuiltModel(const std::vector<ProcessSpec>& specs)
    {
        int locationCount = 0;
        for (const ProcessSpec& spec : specs)
            locationCount += int(spec.locations.size());
        system = new System(int(specs.size()), locationCount);
        for (const ProcessSpec& spec : specs) {
            ProcessHandle process = new Process(int(spec.locations.size()), spec.name);
            for (size_t l = 0; l < spec.locations.size(); ++l) {
                std::string name = spec.locations[l];
                bool committed = name.size() > 2 && name.compare(name.size() - 2, 2, ":c") == 0;
                bool urgent = name.size() > 2 && name.compare(name.size() - 2, 2, ":u") == 0;
                if (committed || urgent)
                    name.resize(name.size() - 2);
                ControlState* location =
                    system->getLocations().add(process.get(), int(l), name, committed, urgent);
                process->setLocation(int(l), location);
            }
            process->setInitialLocation(process->getLocation(0));
            processes.push_back(process);
            edges.emplace_back();
        }
    }

    ControlState* location(int p, int l) const { return processes[size_t(p)]->getLocation(l); }

    // An edge of process p; sync is its channel value (0: none). Missing
    // guards are the constant 1 and its adaptor, as compilation makes them.
    Transition* edge(int p, int from, int to, int sync = 0, ExpressionHandle dataGuard = nullptr,
                     TCTLExpressionHandle clockGuard = nullptr, ExpressionHandle assignment = nullptr)
    {
        TransitionHandle edge = new Transition();
        edge->setSource(location(p, from));
        edge->setTarget(location(p, to));
        std::set<int> values = sync == 0 ? std::set<int>{} : std::set<int>{sync};
        edge->setSynchronisation(new Constant(sync), values, sync == 0 ? "tau" : "c");
        if (!dataGuard)
            dataGuard = new Constant(1);
        if (!clockGuard)
            clockGuard = predicate(new Constant(1));
        edge->setGuard(dataGuard, clockGuard, "g");
        edge->setAssignment(assignment, "u");
        edges[size_t(p)].push_back(edge);
        return edge.get();
    }

    // Stores the edges and the processes in the System and analyses them.
    System& finish()
    {
        for (size_t p = 0; p < processes.size(); ++p) {
            processes[p]->setTransitions(edges[p]);
            system->setProcess(int(p), processes[p]);
        }
        system->analyseProcesses();
        return *system;
    }

    // A state at the given location numbers, other parts from the initial
    // state.
    GlobalState* stateAt(const std::vector<int>& numbers) const
    {
        GlobalState* state = system->getInitialState();
        for (size_t p = 0; p < numbers.size(); ++p)
            state->setLocation(int(p), location(int(p), numbers[p]));
        return state;
    }

    base::Handle<System> system;
    std::vector<ProcessHandle> processes;
    std::vector<std::vector<TransitionHandle>> edges;
};

#endif
