// The expression text form.

#include "parser/parsed/expression.h"

#include <cstdio>

namespace VEKT {

namespace {

// Builds the text of one expression tree into text_ by recursive descent; toString makes a fresh
// Printer for each call.
class Printer {
public:
    explicit Printer(bool old) : old_(old) { text_.reserve(16); }

    // Moves the text out and leaves text_ moved-from, so call it once, after printing.
    std::string take() { return std::move(text_); }

    void print(const expression_t& e)
    {
        if (e.empty())
            return;
        const int32_t k = e.getKind();
        const int32_t p = kind::precedence(k);
        // A non-null operator text marks a two-operand node. The left operand is parenthesised
        // only when it binds looser; the right one also when it binds equally, which keeps
        // left-to-right grouping. With SUBTRACT at 70, (a - b) - c prints as a - b - c, while a -
        // (b - c) keeps its parentheses.
        if (const char* text = kind::operatorText(k, old_)) {
            printOperand(e[0], precedenceOf(e[0]) < p);
            text_ += text;
            printOperand(e[1], precedenceOf(e[1]) <= p);
            return;
        }
        switch (k) {
        case kind::RATE:
            print(e[0]);
            text_ += "'";
            break;
        case kind::NOT:
            text_ += "!";
            // 90 is the precedence of NOT and unary minus, so !(a && b) keeps its parentheses (25
            // < 90) while !-a needs none.
            printOperand(e[0], precedenceOf(e[0]) < 90);
            break;
        case kind::UNARY_MINUS:
            text_ += "-";
            printOperand(e[0], precedenceOf(e[0]) < 90);
            break;
        case kind::PRE_INCREMENT:
            text_ += "++";
            // 100 is the postfix level, shared with array indexing and field access.
            printOperand(e[0], precedenceOf(e[0]) < 100);
            break;
        case kind::PRE_DECREMENT:
            text_ += "--";
            printOperand(e[0], precedenceOf(e[0]) < 100);
            break;
        case kind::POST_INCREMENT:
            printOperand(e[0], precedenceOf(e[0]) < 100);
            text_ += "++";
            break;
        case kind::POST_DECREMENT:
            printOperand(e[0], precedenceOf(e[0]) < 100);
            text_ += "--";
            break;
        case kind::ARRAY_ELEMENT:
            printOperand(e[0], precedenceOf(e[0]) < 100);
            text_ += "[";
            print(e[1]);
            text_ += "]";
            break;
        case kind::FIELD_ACCESS:
            printFieldAccess(e);
            break;
        case kind::INLINE_IF:
            // Each of the three parts is parenthesised at 15 or below, so a nested conditional, an
            // assignment or a comma in any position gets parentheses.
            printOperand(e[0], precedenceOf(e[0]) <= 15);
            text_ += " ? ";
            printOperand(e[1], precedenceOf(e[1]) <= 15);
            text_ += " : ";
            printOperand(e[2], precedenceOf(e[2]) <= 15);
            break;
        case kind::COMMA:
            print(e[0]);
            text_ += ", ";
            print(e[1]);
            break;
        case kind::SYNC:
            print(e[0]);
            // Any direction other than SYNC_RECEIVE prints as the send mark.
            text_ += e.getSyncDirection() == SYNC_RECEIVE ? "?" : "!";
            break;
        case kind::LIST:
            text_ += "{ ";
            printJoined(e, 0);
            text_ += " }";
            break;
        case kind::CALL:
            // Element 0 is the callee and prints as its symbol's name when it has one. The
            // arguments start at index 1, so a call of size 3 prints as f(a, b).
            if (e.getSize() > 0) {
                const symbol_t callee = e[0].empty() ? symbol_t() : e[0].getSymbol();
                if (!callee.empty())
                    text_ += callee.getName();
            }
            text_ += "(";
            printJoined(e, 1);
            text_ += ")";
            break;
        case kind::IDENTIFIER: {
            const symbol_t symbol = e.getSymbol();
            if (!symbol.empty())
                text_ += symbol.getName();
            break;
        }
        case kind::CONSTANT: {
            char number[16];
            // Printed in decimal after a cast to int; the longest 32-bit value, -2147483648, needs
            // 12 bytes with its terminator, within the 16 here.
            std::snprintf(number, sizeof number, "%d", static_cast<int>(e.getValue()));
            text_ += number;
            break;
        }
        case kind::DEADLOCK:
            text_ += "deadlock";
            break;
        // Every other kind, including the property quantifiers and leads-to, appends nothing.
        default:
            break;
        }
    }

private:
    // An empty operand prints as nothing and is never parenthesised.
    static int32_t precedenceOf(const expression_t& e)
    {
        return e.empty() ? kind::precedence(kind::IDENTIFIER) : kind::precedence(e.getKind());
    }

    void printOperand(const expression_t& e, bool parenthesised)
    {
        if (e.empty())
            return;
        if (parenthesised)
            text_ += "(";
        print(e);
        if (parenthesised)
            text_ += ")";
    }

    void printJoined(const expression_t& e, int32_t first)
    {
        for (int32_t i = first; i < e.getSize(); ++i) {
            // The separator is written even before an empty element, which then shows as an empty
            // slot between commas.
            if (i > first)
                text_ += ", ";
            print(e[i]);
        }
    }

    // Printed only for a record or process operand; the field name only
    // when the index names one of its fields.
    void printFieldAccess(const expression_t& e)
    {
        const expression_t& record = e[0];
        if (record.empty() || record.getType().empty())
            return;
        const type_t type = record.getType();
        const type_t base = type.getBase();
        if (base != type_t::recordType() && base != type_t::processType())
            return;
        printOperand(record, precedenceOf(record) < 100);
        text_ += ".";
        const symbol_t field = e.getSymbol();
        if (!field.empty())
            text_ += field.getName();
    }

    bool old_;
    std::string text_;
};

} // namespace

// The `old` flag reaches only plain assignment, which then prints as := instead of =.
std::string expression_t::toString(bool old) const
{
    Printer printer(old);
    printer.print(*this);
    return printer.take();
}

} // namespace VEKT
