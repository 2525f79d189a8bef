#ifndef PARSER_EXPRESSION_KINDS_H
#define PARSER_EXPRESSION_KINDS_H

#include <cstdint>

namespace VEKT {

// Expression kinds. The number of sub-expressions and the printed form of
// each kind are fixed; see expression_t.
namespace kind {
enum : int32_t {
    ADD = 0,
    SUBTRACT = 1,
    MULTIPLY = 2,
    DIVIDE = 3,
    REMAINDER = 4,
    BIT_AND = 5,
    BIT_OR = 6,
    BIT_XOR = 7,
    SHIFT_LEFT = 8,
    SHIFT_RIGHT = 9,
    AND = 10,
    OR = 11,
    MINIMUM = 12,
    MAXIMUM = 13,
    RATE = 14,

    LESS = 20,
    LESS_EQUAL = 21,
    EQUAL = 22,
    NOT_EQUAL = 23,
    GREATER_EQUAL = 24,
    GREATER = 25,

    NOT = 30,

    ASSIGN = 40,
    ADD_ASSIGN = 41,
    SUBTRACT_ASSIGN = 42,
    DIVIDE_ASSIGN = 43,
    REMAINDER_ASSIGN = 44,
    MULTIPLY_ASSIGN = 45,
    BIT_AND_ASSIGN = 46,
    BIT_OR_ASSIGN = 47,
    BIT_XOR_ASSIGN = 48,
    SHIFT_LEFT_ASSIGN = 49,
    SHIFT_RIGHT_ASSIGN = 50,

    // Property quantifiers (never built as nodes) and leads-to.
    EXISTS_EVENTUALLY = 60,
    EXISTS_GLOBALLY = 61,
    ALWAYS_EVENTUALLY = 62,
    ALWAYS_GLOBALLY = 63,
    LEADS_TO = 64,

    IDENTIFIER = 512,
    CONSTANT = 513,
    ARRAY_ELEMENT = 514,
    POST_INCREMENT = 515,
    PRE_INCREMENT = 516,
    POST_DECREMENT = 517,
    PRE_DECREMENT = 518,
    UNARY_MINUS = 519,
    LIST = 520,
    FIELD_ACCESS = 521,
    INLINE_IF = 522,
    COMMA = 523,
    SYNC = 525,
    DEADLOCK = 526,
    CALL = 527,
};

// Number of sub-expressions of a node of kind k; for a list or call it is
// `value`, the element count (never below 0).
int32_t subExpressionCount(int32_t k, int32_t value);
// Whether the node's value counts its sub-expressions (lists and calls).
bool hasCountedSubExpressions(int32_t k);
// Printing precedence: higher binds tighter; -1 for lists and property
// forms, 0 for unknown kinds.
int32_t precedence(int32_t k);
// " + ", " := " (old form) and so on for the two-operand operators,
// comparisons and assignments; null for every other kind.
const char* operatorText(int32_t k, bool old);
// The eleven assignment kinds.
bool isAssignment(int32_t k);
// Post- and pre-increment and -decrement.
bool isIncrementOrDecrement(int32_t k);

} // namespace kind

} // namespace VEKT

#endif
