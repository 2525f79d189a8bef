#ifndef TESTS_PARSER_EXPRESSION_FIXTURES_H
#define TESTS_PARSER_EXPRESSION_FIXTURES_H

// Small expression trees made directly, without a parser; every node sits
// at the empty position.

#include "parser/parsed/expression.h"

namespace expression_fixtures {

inline const VEKT::position_t at{};

inline VEKT::expression_t num(int32_t value)
{
    return VEKT::expression_t::makeConstant(at, value);
}

inline VEKT::expression_t id(const VEKT::symbol_t& symbol)
{
    return VEKT::expression_t::makeIdentifier(at, symbol);
}

// An integer-typed binary node of kind `k`.
inline VEKT::expression_t binary(int32_t k, const VEKT::expression_t& left,
                                 const VEKT::expression_t& right)
{
    return VEKT::expression_t::makeBinary(at, k, left, right, VEKT::type_t::intType());
}

} // namespace expression_fixtures

#endif
