#ifndef TESTS_SEARCH_SUCCESSOR_STAGE_TEST_MODEL_H
#define TESTS_SEARCH_SUCCESSOR_STAGE_TEST_MODEL_H

// Hand-built models and recording stages for the tests of the successor
// stages.

#include "tests/model/HandBuiltModel.h"

#include "search/OptionKeys.h"
#include "search/pipeline/PureSink.h"
#include "search/successor/Succ.h"

#include <map>
#include <string>
#include <vector>

// integer[index] := value; yields 0.
class SetInteger : public Expression {
public:
    SetInteger(int index, int value) : index_(index), value_(value) {}
    void accept(ExpressionVisitor&) override {}
    int evaluate(PublicState& state) override
    {
        state.getVariables()[index_] = value_;
        return 0;
    }

private:
    int index_;
    int value_;
};

// integer[to] := integer[from]; yields 0.
class CopyInteger : public Expression {
public:
    CopyInteger(int to, int from) : to_(to), from_(from) {}
    void accept(ExpressionVisitor&) override {}
    int evaluate(PublicState& state) override
    {
        state.getVariables()[to_] = state.getVariables()[from_];
        return 0;
    }

private:
    int to_;
    int from_;
};

// A model whose edges carry names, for readable expectations.
class NamedModel : public HandBuiltModel {
public:
    using HandBuiltModel::HandBuiltModel;

    Transition* named(const std::string& name, int p, int from, int to, int sync = 0,
                      ExpressionHandle dataGuard = nullptr, TCTLExpressionHandle clockGuard = nullptr,
                      ExpressionHandle assignment = nullptr)
    {
        Transition* e = edge(p, from, to, sync, std::move(dataGuard), std::move(clockGuard), std::move(assignment));
        names[e] = name;
        return e;
    }

    // The names of a null-terminated edge array, joined by blanks.
    std::string text(const Transition* const* edges) const
    {
        std::string out;
        for (; *edges; ++edges) {
            auto found = names.find(*edges);
            if (!out.empty())
                out += ' ';
            out += found != names.end() ? found->second : "?";
        }
        return out;
    }

    std::map<const Transition*, std::string> names;
};

// Records the edges and states of every pair it receives; releases the
// states unless told to keep them.
class SuccRecorder : public pipeline::PureSink<Succ> {
public:
    explicit SuccRecorder(const NamedModel& model, bool keep = false) : model_(model), keep_(keep) {}
    ~SuccRecorder() override
    {
        for (GlobalState* state : kept)
            state->release();
    }

    bool put(Succ* pair) override
    {
        edges.push_back(model_.text(pair->second));
        states.push_back(pair->first);
        if (keep_)
            kept.push_back(pair->first);
        else
            pair->first->release();
        return true;
    }

    std::vector<std::string> edges;
    std::vector<GlobalState*> states;
    std::vector<GlobalState*> kept;

private:
    const NamedModel& model_;
    bool keep_;
};

// Records the states it receives and keeps them until it dies.
class StateRecorder : public pipeline::PureSink<GlobalState> {
public:
    ~StateRecorder() override
    {
        for (GlobalState* state : states)
            state->release();
    }
    bool put(GlobalState* state) override
    {
        states.push_back(state);
        return result;
    }

    std::vector<GlobalState*> states;
    bool result = true;
};

// Whether the state is the next the pool hands out, that is, was released
// last; it is taken and released again.
inline bool releasedLast(System& system, GlobalState* state)
{
    GlobalState* next = system.newState();
    next->release();
    return next == state;
}

#endif
