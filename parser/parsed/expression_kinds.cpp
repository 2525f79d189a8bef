/*
 * Classifies expression kind codes: which kinds are assignments or increments and decrements, how
 * many sub-expressions a node of each kind holds, how tightly each kind binds when printed, and
 * the operator text of the two-operand kinds. Every function is a pure lookup on the kind code.
 * The printer in expression_text.cpp combines precedence and operatorText to decide where
 * parentheses go.
 */
#include "parser/parsed/expression_kinds.h"

namespace VEKT::kind {

// Relies on the eleven assignment codes being contiguous, 40 through 50; a new assignment kind
// must be numbered inside that range, or this test misses it.
bool isAssignment(int32_t k) { return k >= ASSIGN && k <= SHIFT_RIGHT_ASSIGN; }

bool isIncrementOrDecrement(int32_t k)
{
    return k == POST_INCREMENT || k == PRE_INCREMENT || k == POST_DECREMENT || k == PRE_DECREMENT;
}

bool hasCountedSubExpressions(int32_t k) { return k == LIST || k == CALL; }

int32_t subExpressionCount(int32_t k, int32_t value)
{
    // Lists and calls carry their element count in `value`, and a negative count is clamped: a
    // CALL with value 3 gives 3, and one with -2 gives 0.
    if (hasCountedSubExpressions(k))
        return value > 0 ? value : 0;
    // The arithmetic, bitwise, logical and min/max kinds (0 to 13) and the comparisons (20 to 25)
    // take two operands. RATE, coded 14, lies just past the first range, so the switch below
    // counts it as one.
    if ((k >= ADD && k <= MAXIMUM) || (k >= LESS && k <= GREATER) || isAssignment(k))
        return 2;
    switch (k) {
    case RATE:
    case NOT:
    case POST_INCREMENT:
    case PRE_INCREMENT:
    case POST_DECREMENT:
    case PRE_DECREMENT:
    case UNARY_MINUS:
    case FIELD_ACCESS:
    case SYNC:
        return 1;
    case LEADS_TO:
    case ARRAY_ELEMENT:
    case COMMA:
        return 2;
    case INLINE_IF:
        return 3;
    default:
        return 0;
    }
}

int32_t precedence(int32_t k)
{
    // Higher numbers bind tighter, from COMMA at 5 up to atoms at 110; assignments sit at 10, just
    // above the comma.
    if (isAssignment(k))
        return 10;
    switch (k) {
    case ADD:
    case SUBTRACT:
        return 70;
    case MULTIPLY:
    case DIVIDE:
    case REMAINDER:
        return 80;
    case BIT_AND:
        return 37;
    case BIT_OR:
        return 30;
    case BIT_XOR:
        return 35;
    case SHIFT_LEFT:
    case SHIFT_RIGHT:
        return 60;
    case AND:
        return 25;
    case OR:
        return 20;
    case MINIMUM:
    case MAXIMUM:
        return 55;
    case LESS:
    case LESS_EQUAL:
    case GREATER_EQUAL:
    case GREATER:
        return 50;
    case EQUAL:
    case NOT_EQUAL:
        return 40;
    case NOT:
    case UNARY_MINUS:
        return 90;
    case RATE:
    case ARRAY_ELEMENT:
    case POST_INCREMENT:
    case PRE_INCREMENT:
    case POST_DECREMENT:
    case PRE_DECREMENT:
    case FIELD_ACCESS:
        return 100;
    case IDENTIFIER:
    case CONSTANT:
    case DEADLOCK:
    case CALL:
        return 110;
    case INLINE_IF:
        return 15;
    case COMMA:
        return 5;
    case EXISTS_EVENTUALLY:
    case EXISTS_GLOBALLY:
    case ALWAYS_EVENTUALLY:
    case ALWAYS_GLOBALLY:
    case LEADS_TO:
    case LIST:
        return -1;
    default:
        return 0;
    }
}

const char* operatorText(int32_t k, bool old)
{
    switch (k) {
    case ADD: return " + ";
    case SUBTRACT: return " - ";
    case MULTIPLY: return " * ";
    case DIVIDE: return " / ";
    case REMAINDER: return " % ";
    case BIT_AND: return " & ";
    case BIT_OR: return " | ";
    case BIT_XOR: return " ^ ";
    case SHIFT_LEFT: return " << ";
    case SHIFT_RIGHT: return " >> ";
    case AND: return " && ";
    case OR: return " || ";
    case MINIMUM: return " <? ";
    case MAXIMUM: return " >? ";
    case LESS: return " < ";
    case LESS_EQUAL: return " <= ";
    case EQUAL: return " == ";
    case NOT_EQUAL: return " != ";
    case GREATER_EQUAL: return " >= ";
    case GREATER: return " > ";
    case ASSIGN: return old ? " := " : " = ";
    case ADD_ASSIGN: return " += ";
    case SUBTRACT_ASSIGN: return " -= ";
    case DIVIDE_ASSIGN: return " /= ";
    case REMAINDER_ASSIGN: return " %= ";
    case MULTIPLY_ASSIGN: return " *= ";
    case BIT_AND_ASSIGN: return " &= ";
    case BIT_OR_ASSIGN: return " |= ";
    case BIT_XOR_ASSIGN: return " ^= ";
    case SHIFT_LEFT_ASSIGN: return " <<= ";
    case SHIFT_RIGHT_ASSIGN: return " >>= ";
    // A null result is how the printer tells two-operand kinds from the rest; `old` changes only
    // the text of plain assignment.
    default: return nullptr;
    }
}

} // namespace VEKT::kind
