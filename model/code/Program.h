#ifndef MODEL_PROGRAM_H
#define MODEL_PROGRAM_H

#include "base/Handle.h"
#include "base/Object.h"
#include "model/code/VariableTable.h"

#include <cstdint>
#include <ostream>
#include <vector>

class PublicState;

// Opcodes of the byte-code. PUSH, JMP, JMPZ, DATA and LINE are followed by
// one operand word, every other opcode by none. In the stack effects the
// rightmost item is the top; r and s are references (VariableTable
// indices), v[r] the Variable at r.
namespace opcode {
enum : int32_t {
    PUSH = 0,       // -> n                the operand
    LOADVAR = 1,    // r -> value of v[r]
    PLUS = 2,       // a b -> a + b        (wrapping, as all arithmetic)
    MULT = 3,       // a b -> a * b
    DIV = 4,        // a b -> a / b        truncated; b = 0 fails
    MOD = 5,        // a b -> a % b        sign of a; b = 0 fails
    BAND = 6,       // a b -> a & b
    BOR = 7,        // a b -> a | b
    BXOR = 8,       // a b -> a ^ b
    BLSH = 9,       // a b -> a << (b & 31); b < 0 fails
    BRSH = 10,      // a b -> a >> (b & 31), arithmetic; b < 0 fails
    AND = 11,       // a b -> a != 0 && b != 0
    LT = 12,        // a b -> a < b
    LE = 13,        // a b -> a <= b
    EQ = 14,        // a b -> a == b
    MIN = 15,       // a b -> min(a, b)
    MAX = 16,       // a b -> max(a, b)
    ASSIGN = 17,    // r x -> r            v[r] = x; out of range fails
    ASSIGNN = 18,   // r s -> r            whole value of v[s] into v[r]
    INCREMENT = 19, // r x -> r            v[r] += x; out of range fails
    UMINUS = 20,    // a -> -a
    NOT = 21,       // a -> a == 0
    COPY = 22,      // a -> a a
    POP = 23,       // a ->
    SWAP = 24,      // a b -> b a
    CEXPR = 25,     // i j bound strict -> 1   (clock constraints hold in data code)
    ARRAY = 26,     // r k -> index of the k-th child of v[r]
    JMP = 27,       // t                   continue at t
    JMPZ = 28,      // c -> ; t            continue at t when c = 0
    DATA = 29,      // -> n slots of 0
    HALT = 30,      // ends the run with the top as result
    CALL = 31,      // t -> result         call the code at t
    RETURN = 32,    // x ->                return x to the caller
    LINE = 33,      // n                   the current line becomes n
    NOP = 34,
};
} // namespace opcode

// The byte-code of a whole model in one array of 32-bit words, with the
// stack machine that runs it on a state. The code only grows.
//
// A run keeps an operand stack of 1024 slots: the base slot and 1023 usable
// ones. CALL turns the entry address and the two slots above it into a
// frame record {caller's frame pointer, return address, current line} and
// moves the top three slots up; RETURN restores the record and leaves the
// result where the entry address was, so a call leaves the line unchanged.
class Program : public base::Object {
public:
    static constexpr int stackSlots = 1024;

    // An empty program over `variables` (not null).
    explicit Program(base::Handle<VariableTable> variables) : variables_(std::move(variables)) {}

    const base::Handle<VariableTable>& getVariableTable() const { return variables_; }

    // Appends one word and returns its index.
    int append(int32_t word);
    // Appends n >= 0 zero words and returns the index of the first of them
    // (the index of the next word when n = 0).
    int reserve(int n);
    // The word at `index` (0 <= index < size()), for patching jump targets;
    // valid until the next append or reserve.
    int32_t* at(int index) { return &code_[size_t(index)]; }
    int size() const { return int(code_.size()); }
    // The bytes the code takes, room to grow included.
    size_t heldBytes() const { return code_.capacity() * sizeof(int32_t); }

    // Runs the code from word `start` on `state` until HALT and returns the
    // top of the stack then. Evaluation failures throw
    // CannotEvaluateExpression with the current line (a division by zero, a
    // negative shift count, a write out of a variable's range, an array
    // index out of range, an operand stack overflow); changes made to the
    // state before stay. Code that is not well formed (an unknown opcode, a
    // code address outside the program, a reference that is no variable, a
    // stack underflow, a RETURN outside a call, a DATA size that does not
    // fit) throws Bug.
    int run(PublicState& state, int start) const;
    // Whether a run from `start` may throw CannotEvaluateExpression. False
    // only for straight code that reaches HALT, with forward jumps that
    // stay before it, short enough not to fill the stack, and with no
    // division, shift, write or call, whose array accesses all name, by
    // constants, an element that exists (a process member, a record field,
    // a cell at a constant index in range).
    bool mayFail(int start) const;

    // One line per instruction: "<index>: <mnemonic>", with " <operand>"
    // for PUSH, JMP, JMPZ, DATA and LINE, and "call " for CALL. INCREMENT
    // and unknown opcodes throw Bug "Unsupported operation".
    void print(std::ostream& out) const;

private:
    base::Handle<VariableTable> variables_;
    std::vector<int32_t> code_;
};

#endif
