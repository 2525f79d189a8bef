#ifndef MODEL_CLOCK_COMPARISON_H
#define MODEL_CLOCK_COMPARISON_H

#include "parser/parsed/expression.h"

// A comparison between clocks taken apart into i - j ~ bound: the clock
// written on the left (i), the clock written on the right (j) and the data
// terms moved to the right (bound). Each part may be empty: an empty clock
// is the reference clock, an empty bound is 0.
struct ClockComparison {
    VEKT::expression_t i;
    VEKT::expression_t j;
    VEKT::expression_t bound;
};

// Splits the comparison `comparison` (two sub-expressions) by walking its
// left operand with the left flag set and its right one with it cleared:
// a term typed int or bool is data, added to the bound from the right and
// subtracted from the left (new nodes typed int); a sum walks both
// operands with the same flag, a difference its second operand with the
// flag flipped; any other term is a clock, i on the left and j on the
// right (a later clock on the same side replaces an earlier one).
ClockComparison splitClockComparison(const VEKT::expression_t& comparison);

#endif
