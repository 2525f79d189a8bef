#ifndef TESTS_PARSER_SYSTEM_BUILDER_FIXTURE_H
#define TESTS_PARSER_SYSTEM_BUILDER_FIXTURE_H

#include "parser/reading/ErrorCollector.h"
#include "parser/building/SystemBuilder.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "parser/checking/TypeException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A fresh system with a builder that records into `errors`, driven the way
// the grammar drives it.
class SystemBuilderTest : public ::testing::Test {
protected:
    SystemBuilderTest()
    {
        builder.useErrorCollector(&errors);
        VEKT::position_t at;
        at.first_line = 1;
        at.first_column = 1;
        at.last_line = 1;
        at.last_column = 5;
        builder.notePosition(at);
        errors.setPosition(at);
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const VEKT::error_t& error : errors.getErrors())
            texts.push_back(error.message);
        return texts;
    }

    // Runs `operation`; answers the message of the TypeException it throws,
    // "" when it throws none.
    template <class Operation>
    static std::string thrown(Operation operation)
    {
        try {
            operation();
        } catch (const VEKT::TypeException& exception) {
            return exception.what();
        }
        return "";
    }

    // The symbol `name` denotes in `frame` (empty when none).
    static VEKT::symbol_t find(const VEKT::frame_t& frame, const char* name)
    {
        VEKT::symbol_t symbol;
        frame.lookup(name, symbol);
        return symbol;
    }
    VEKT::symbol_t global(const char* name) { return find(system.getGlobals().frame, name); }

    // <type> <name>; with an optional constant initialiser.
    void declare(int prefix, const char* type, const char* name, const int* initialiser = nullptr)
    {
        run([&] { builder.pushNamedType(prefix, type, 0); });
        if (initialiser != nullptr)
            builder.pushNumber(*initialiser);
        run([&] { builder.addVariableDecl(name, 0, initialiser != nullptr); });
        builder.endVariableDecl();
    }

    // Runs a builder operation the way the parser does: a TypeException is
    // recorded as an error.
    template <class Operation>
    void run(Operation operation)
    {
        try {
            operation();
        } catch (const VEKT::TypeException& exception) {
            errors.setPosition(1, 1, 1, 5);
            errors.addError("%s", exception.what());
        }
    }

    VEKT::TimedAutomataSystem system;
    VEKT::ErrorCollector errors;
    VEKT::SystemBuilder builder{&system};
};

// The range bounds of an integer type as numbers.
inline std::pair<int, int> bounds(const VEKT::type_t& type)
{
    const auto range = type.getRange();
    if (range.first.empty() || range.second.empty())
        return {0, 0};
    return {range.first.getValue(), range.second.getValue()};
}

#endif
