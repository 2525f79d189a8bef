/*
 * Shared helpers for the type checker: they treat an empty type or expression as no type and turn
 * interpreter failures into empty results.
 */
#ifndef PARSER_TYPE_CHECKER_QUERIES_H
#define PARSER_TYPE_CHECKER_QUERIES_H

#include "parser/checking/Interpreter.h"
#include "parser/parsed/expression.h"
#include "parser/parsed/type.h"

#include <cstdint>
#include <optional>

// Queries on types and expressions that the files of the type checker
// share.
namespace VEKT::type_checking {

inline const char* const constantOutOfRange = "Constant out of range (its magnitude must be below 1073741824)";
inline const char* const clockBoundOutOfRangeMessage =
    "Clock bound out of range (its magnitude must be below 1073741823)";

// The base type, or the empty type, which equals no predefined type.
inline type_t baseOf(const expression_t& expression)
{
    // Tested in this order, so no empty expression is asked for its type.
    if (expression.empty() || expression.getType().empty())
        return type_t();
    return expression.getType().getBase();
}

inline type_t baseOf(const type_t& type)
{
    return type.empty() ? type_t() : type.getBase();
}

inline bool hasRange(const type_t& type)
{
    return !type.getRange().first.empty() && !type.getRange().second.empty();
}

inline std::optional<int32_t> tryEvaluate(Interpreter& interpreter, const expression_t& expression)
{
    try {
        // An InterpreterException becomes nullopt, so callers need no try block.
        return interpreter.evaluate(expression);
    } catch (const InterpreterException&) {
        return std::nullopt;
    }
}

inline type_t stripArrays(type_t type)
{
    // Drops every array level: the element type of int[0,3] a[2][4] is int[0,3].
    while (!type.empty() && type.getBase() == type_t::arrayType())
        type = type.getSub();
    return type;
}

inline bool sameRangeExpressions(const type_t& first, const type_t& second)
{
    // Compares the bound expressions through equal, not their values.
    return first.getRange().first.equal(second.getRange().first)
        && first.getRange().second.equal(second.getRange().second);
}

} // namespace VEKT::type_checking

#endif
