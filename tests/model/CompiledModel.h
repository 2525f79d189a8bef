/*
 * Loads a model from text or XML and compiles it with a CommonBuilder, for tests that need a full
 * System. The process-wide clock, channel and variable tables are cleared before loading and
 * cleared again after the state, system and builder are dropped. Each load error becomes a test
 * failure. When loading fails, builder and system stay empty. initial() keeps the latest initial
 * state, and integer() reads from it by name.
 */
#ifndef TESTS_MODEL_COMPILED_MODEL_H
#define TESTS_MODEL_COMPILED_MODEL_H

#include "model/tables/ChannelInfo.h"
#include "model/tables/ClockInfo.h"
#include "model/compile/CommonBuilder.h"
#include "model/state/GlobalState.h"
#include "model/tables/VariableInfo.h"
#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Load.h"
#include "parser/parsed/TimedAutomataSystem.h"

#include <gtest/gtest.h>

#include <string>

// A model loaded from text (or XML) and compiled, with the process-wide
// tables cleared before and after.
class CompiledModel {
public:
    explicit CompiledModel(const std::string& text, bool xml = false)
    {
        clearTables();
        const bool loaded = xml ? VEKT::loadXMLBuffer(text, &errors, &parsed, true)
                                : VEKT::loadKPLBuffer(text.c_str(), &errors, &parsed, true);
        for (const VEKT::error_t& error : errors.getErrors())
            ADD_FAILURE() << error.toString();
        // After a failed load, no builder is made and `system` stays empty.
        if (!loaded)
            return;
        builder = new CommonBuilder(&parsed);
        system = builder->build();
    }
    ~CompiledModel()
    {
        // The tables are cleared last, once the state, system and builder held from them are
        // released.
        if (state)
            state->release();
        system = nullptr;
        builder = nullptr;
        clearTables();
    }

    static void clearTables()
    {
        ClockInfo::clear();
        ChannelInfo::clear();
        VariableInfo::integers().clear();
        VariableInfo::metas().clear();
    }

    // The initial state, kept as `state` (released with the model).
    GlobalState& initial()
    {
        // Releasing the previous state first means only one initial state is held at a time.
        if (state)
            state->release();
        state = system->getInitialState();
        return *state;
    }
    int integer(const std::string& name)
    {
        // A negative index means the name is unknown: the test fails and 0 is returned. integer()
        // reads `state`, so initial() must have been called before it.
        const int index = VariableInfo::integers().findVariable(name);
        EXPECT_GE(index, 0) << name;
        return index < 0 ? 0 : state->getVariables()[index];
    }
    Process& process(int p) { return *system->getProcess(p); }
    // Returns the n-th transition of process p.
    Transition& edge(int p, int n) { return *process(p).getTransitions()[size_t(n)]; }

    VEKT::expression_t parse(const std::string& text)
    {
        VEKT::ErrorCollector parseErrors;
        VEKT::expression_t expression = VEKT::parseExpression(text.c_str(), &parseErrors, &parsed, true);
        for (const VEKT::error_t& error : parseErrors.getErrors())
            ADD_FAILURE() << text << ": " << error.toString();
        return expression;
    }

    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem parsed;
    base::Handle<CommonBuilder> builder;
    base::Handle<System> system;
    GlobalState* state = nullptr;
};

#endif
