/*
 * Splits a clock comparison into two clocks and a data bound by walking both operands and moving
 * every data term to the right. For x - 3 <= y + 2, x becomes i. The 3, found under a left-side
 * minus, starts the bound. y becomes j and 2 is added, giving x - y <= 3 + 2.
 */
#include "model/compile/ClockComparison.h"

#include "parser/parsed/type.h"

using VEKT::expression_t;
using VEKT::type_t;

namespace {

bool isData(const expression_t& term)
{
    const type_t type = term.getType();
    // A term without a type counts as a clock, not as data.
    if (type.empty())
        return false;
    const type_t base = type.getBase();
    return base == type_t::intType() || base == type_t::boolType();
}

void walk(const expression_t& term, bool left, ClockComparison& parts)
{
    if (isData(term)) {
        const VEKT::position_t at = term.getPosition();
        if (parts.bound.empty())
            parts.bound = left ? expression_t::makeUnary(at, VEKT::kind::UNARY_MINUS, term, type_t::intType())
                               : term;
        else
            parts.bound = expression_t::makeBinary(at, left ? VEKT::kind::SUBTRACT : VEKT::kind::ADD,
                                                   parts.bound, term, type_t::intType());
        return;
    }
    switch (term.getKind()) {
    case VEKT::kind::ADD:
        walk(term[0], left, parts);
        walk(term[1], left, parts);
        return;
    case VEKT::kind::SUBTRACT:
        walk(term[0], left, parts);
        walk(term[1], !left, parts);
        return;
    default:
        (left ? parts.i : parts.j) = term;
        return;
    }
}

} // namespace

ClockComparison splitClockComparison(const expression_t& comparison)
{
    ClockComparison parts;
    walk(comparison[0], true, parts);
    walk(comparison[1], false, parts);
    return parts;
}
