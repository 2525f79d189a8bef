#ifndef PARSER_RANGE_ANALYSER_H
#define PARSER_RANGE_ANALYSER_H

#include "parser/checking/Interpreter.h"
#include "parser/parsed/expression.h"
#include "parser/parsed/range.h"
#include "parser/parsed/symbols.h"
#include "parser/parsed/type.h"

#include <cstdint>
#include <exception>
#include <set>

namespace VEKT {

class TimedAutomataSystem;
struct process_t;

// No interval can be given for the expression.
class UndefinedRangeException : public std::exception {
public:
    const char* what() const noexcept override { return "UndefinedRangeException"; }
};

// Interval analysis of integer expressions: an interval that contains
// every value the expression can take, from the declared ranges of the
// variables it reads, the values of constants and bound parameters, and
// interval arithmetic. Where bound arithmetic leaves the 32-bit range the
// answer is the whole int range. Constant subexpressions are evaluated.
//
// Only bindings of constants and of reference parameters are kept: a value
// parameter is a variable that merely starts with its argument, so its
// range is its declared one.
class RangeAnalyser : public Interpreter {
public:
    explicit RangeAnalyser(const valuation_t& valuation);
    // The system's constant valuation.
    explicit RangeAnalyser(const TimedAutomataSystem& system);
    // The system's constant valuation and the process's parameter bindings.
    RangeAnalyser(const TimedAutomataSystem& system, const process_t& process);

    // Throws UndefinedRangeException, and nothing else, for kinds without
    // an integer range (clocks, channels, lists, synchronisations, ints
    // without a computable declared range, ...) and for expressions nested
    // deeper than Interpreter::maxDepth.
    range_t getRange(const expression_t& expression);
    // The range of `left op right` for a two-operand operator (arithmetic,
    // bitwise, shift, minimum, maximum); UndefinedRangeException for any
    // other operator.
    range_t getBinaryRange(const expression_t& left, int32_t op, const expression_t& right);
    // The range of the variable the expression denotes (its whole declared
    // element type for an array element or field).
    range_t getLvalueRange(const expression_t& expression);
    range_t getSymbolRange(const symbol_t& symbol);
    // The declared range of an int (of the innermost element type of an
    // array); [0, 1] for bool and location.
    range_t getTypeRange(const type_t& type);

    // Whether the expression's type is int or bool.
    static bool isInteger(const expression_t& expression);

private:
    static valuation_t fixedPart(const valuation_t& valuation);
    static bool isBool(const expression_t& expression);
    // The hull of the expression's cells; InterpreterException when it is
    // not constant.
    range_t valueRange(const expression_t& expression);

    range_t rangeOf(const expression_t& expression);

    // Symbols whose binding is being followed.
    std::set<symbol_t> resolving_;
    int32_t depth_ = 0;
};

} // namespace VEKT

#endif
