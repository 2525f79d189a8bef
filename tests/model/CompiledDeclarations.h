/*
 * Compiles a block of global declarations for compiler tests without building a System. The
 * constructor appends a minimal process and system line so the text loads as a model. It then
 * walks the global frame in order: functions are compiled, and every other symbol is declared
 * under one root constant through declare(). Tests parse expressions against the loaded system,
 * evaluate them on a FakeState with run() or failure(), read and set variables by name, and
 * inspect emitted words with code(). ClockInfo is process-wide and is cleared on both construction
 * and destruction, so a second live instance would clear the first's clocks.
 */
#ifndef TESTS_MODEL_COMPILED_DECLARATIONS_H
#define TESTS_MODEL_COMPILED_DECLARATIONS_H

#include "tests/model/FakeState.h"
#include "base/Exceptions.h"
#include "model/tables/ClockInfo.h"
#include "model/compile/Compiler.h"
#include "model/tables/VariableInfo.h"
#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Load.h"
#include "parser/parsed/TimedAutomataSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A model of global declarations compiled without a System: every global
// int, bool, array and record becomes function-style storage (values in
// the variables), clocks are ClockInfo rows ("t(0)" first), channels
// constants 1, 2, ..., and functions are compiled in declaration order.
class CompiledDeclarations {
    using type_t = VEKT::type_t;
    using Code = std::vector<int32_t>;

public:
    explicit CompiledDeclarations(const std::string& declarations)
    {
        ClockInfo::clear();
        // Appending the process and system lines makes the declarations a complete model text.
        const std::string text = declarations + "\nprocess P() { state A; init A; }\nsystem P;\n";
        // Construction continues even when loading fails; each load error becomes a test failure.
        loaded = VEKT::loadKPLBuffer(text.c_str(), &errors, &system, true);
        for (const VEKT::error_t& error : errors.getErrors())
            ADD_FAILURE() << error.toString();
        // The root constant, with an empty symbol and value 0, is the parent of every declaration
        // and the fallback of variable().
        root = table->addConstant(nullptr, VEKT::symbol_t(), 0);
        // The compiler must exist before the loop, because declare() calls declareLocal on it.
        compiler = std::make_unique<Compiler>(program, table, interpreter, root);
        const VEKT::frame_t& frame = system.getGlobals().frame;
        // A function is compiled at its place in the frame, after the globals that precede it have
        // been declared.
        for (int32_t k = 0; k < frame.getSize(); ++k) {
            const VEKT::symbol_t symbol = frame[k];
            if (symbol.getType().getBase() == type_t::functionType())
                compiler->compileFunction(*static_cast<VEKT::function_t*>(symbol.getUserData()));
            else
                declare(root, symbol.getType(), symbol.getName(), symbol);
        }
    }

    // Clocks and channels (ids from 1) of the model's own; the rest as the
    // compiler declares locals.
    void declare(Variable* parent, const type_t& type, const std::string& name, const VEKT::symbol_t& symbol)
    {
        const type_t base = type.getBase();
        VEKT::type_t element = type;
        // `element` is the innermost element type. Recursion with getSub() peels one array level
        // per call. For example, "chan d[2][2]" gives constant d, constants d[0] and d[1], and
        // channels d[0][0] through d[1][1].
        while (element.getBase() == type_t::arrayType())
            element = element.getSub();
        if (base == type_t::arrayType() && (element.getBase() == type_t::clockType()
                                            || element.getBase() == type_t::channelType())) {
            Variable* entry = table->addConstant(parent, symbol, 0);
            // The interpreter evaluates the length against the model's constant valuation, and
            // does so again at each loop test.
            for (int k = 0; k < interpreter.evaluate(type.getArrayLength()); ++k)
                declare(entry, type.getSub(), name + "[" + std::to_string(k) + "]", VEKT::symbol_t());
        } else if (base == type_t::clockType()) {
            table->addClock(parent, symbol, ClockInfo::addClock(name));
        } else if (base == type_t::channelType()) {
            // The counter is incremented first, so the first channel declared gets 1 and the next
            // gets 2.
            table->addConstant(parent, symbol, ++channels);
        } else if (base == type_t::intType() || base == type_t::boolType() || base == type_t::arrayType()
                   || base == type_t::recordType()) {
            compiler->declareLocal(parent, type, name, symbol);
        } else {
            // Any other base still gets a table entry, as a constant 0.
            table->addConstant(parent, symbol, 0);
        }
    }
    ~CompiledDeclarations() { ClockInfo::clear(); }

    VEKT::expression_t parse(const std::string& text)
    {
        VEKT::ErrorCollector parseErrors;
        // The expression is parsed against the same loaded system, so its names resolve to the
        // compiled declarations.
        VEKT::expression_t expression = VEKT::parseExpression(text.c_str(), &parseErrors, &system, true);
        for (const VEKT::error_t& error : parseErrors.getErrors())
            ADD_FAILURE() << text << ": " << error.toString();
        return expression;
    }

    Variable* variable(const std::string& name)
    {
        // A linear search returns the first entry with that name. On a miss it adds a failure and
        // returns `root`, so callers still get a variable.
        for (int k = 0; k < table->size(); ++k)
            if ((*table)[k]->getName() == name)
                return (*table)[k];
        ADD_FAILURE() << "no variable " << name;
        return root;
    }
    int value(const std::string& name) { return variable(name)->getValue(state); }
    // A false return from setValue fails the test and returns at once.
    void set(const std::string& name, int value) { ASSERT_TRUE(variable(name)->setValue(state, value)); }

    // The words of a program from its start up to and including HALT.
    Code code(const ProgramExpression& expression)
    {
        Code words;
        // Expressions share one program, so the words are read from this expression's start up to
        // the first HALT, or up to the program's end.
        for (int k = expression.getStart(); k < program->size(); ++k) {
            words.push_back(*program->at(k));
            if (words.back() == opcode::HALT)
                break;
        }
        return words;
    }

    // Runs the expressions of `text` separated by "; " in order; the value
    // of the last.
    int run(const std::string& text)
    {
        int result = 0;
        // Trace for "x = 1; x" (size 8): "; " is found at 5, so "x = 1" runs and `from` becomes 7.
        // No later "; " is found, so `end` is 8, "x" runs, and `from` becomes 10, ending the loop.
        for (size_t from = 0; from <= text.size();) {
            const size_t end = std::min(text.find("; ", from), text.size());
            // Each piece gets its own value program but all evaluate on the shared `state`, so
            // earlier assignments are visible to later pieces.
            result = compiler->buildValueProgram(parse(text.substr(from, end - from)))->evaluate(state);
            from = end + 2;
        }
        return result;
    }
    // The message of the evaluation failure of `text`, "" when it succeeds.
    std::string failure(const std::string& text)
    {
        // Only CannotEvaluateExpression is turned into a message; any other exception leaves
        // failure().
        try {
            run(text);
        } catch (const CannotEvaluateExpression& failed) {
            return failed.what();
        }
        return "";
    }
    int index(const std::string& name) { return variable(name)->getTableIndex(); }

    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem system;
    bool loaded = false;
    // Members initialize in declaration order. `program` needs `table`, and `interpreter` needs
    // `system`'s constant valuation, so each must follow what it uses.
    base::Handle<VariableTable> table = new VariableTable;
    base::Handle<Program> program = new Program(table);
    VEKT::Interpreter interpreter{system.getConstantValuation()};
    Variable* root = nullptr;
    std::unique_ptr<Compiler> compiler;
    FakeState state;
    int channels = 0;
};

#endif
