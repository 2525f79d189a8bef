/*
 * Runs compiled stack code on a state and checks code ahead of time. run executes words from a
 * start address until HALT, on a fixed array of stackSlots ints, and reads and writes variables
 * through Access. Failures that depend on the model's values throw CannotEvaluateExpression,
 * naming the line set by the latest LINE word. Malformed code throws Bug. mayFail follows the same
 * words without a state, tracking only the stack depth and which slots hold constants. print lists
 * the words one per line.
 */
#include "model/code/Program.h"

#include "model/tables/VariableInfo.h"

#include "base/Exceptions.h"
#include "model/state/PublicState.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

namespace {

// The highest slot index run may write.
constexpr int topSlot = Program::stackSlots - 1;

// Failures leave the interpreter loop through these, so that it stays small.

[[noreturn, gnu::cold]] void failDivision(int line)
{
    throw CannotEvaluateExpression("Division by zero at line %d", line);
}

[[noreturn, gnu::cold]] void failLeftShift(int line)
{
    throw CannotEvaluateExpression("Left shift count is negative at line %d", line);
}

[[noreturn, gnu::cold]] void failRightShift(int line)
{
    throw CannotEvaluateExpression("Right shift count is negative at line %d", line);
}

[[noreturn, gnu::cold]] void failAssignment(const Variable& variable, int line)
{
    throw CannotEvaluateExpression("Assignment to variable %s at line %d is out of range",
                                   variable.getName().c_str(), line);
}

[[noreturn, gnu::cold]] void failIncrement(const Variable& variable, int line)
{
    throw CannotEvaluateExpression("Increment on variable %s at line %d is out of range",
                                   variable.getName().c_str(), line);
}

[[noreturn, gnu::cold]] void failNegativeIndex(int line)
{
    throw CannotEvaluateExpression("Negative array index at line %d", line);
}

[[noreturn, gnu::cold]] void failIndex(int line)
{
    throw CannotEvaluateExpression("Array index out of range at line %d", line);
}

[[noreturn, gnu::cold]] void failOverflow(int line)
{
    throw CannotEvaluateExpression("Stack overflow at line %d", line);
}

// From here on the helpers throw Bug rather than CannotEvaluateExpression: they report malformed
// code, not a failure of the model's values.
[[noreturn, gnu::cold]] void badOpcode()
{
    throw Bug("Unsupported operation");
}

[[noreturn, gnu::cold]] void badAddress(uint32_t address)
{
    throw Bug("Code address %d is outside the program", int32_t(address));
}

[[noreturn, gnu::cold]] void badUnderflow(int line)
{
    throw Bug("Stack underflow at line %d", line);
}

[[noreturn, gnu::cold]] void badReference(int32_t reference, int line)
{
    throw Bug("Reference %d is not a variable at line %d", reference, line);
}

[[noreturn, gnu::cold]] void badData(int32_t size, int line)
{
    throw Bug("Data size %d out of range at line %d", size, line);
}

[[noreturn, gnu::cold]] void badReturn(int line)
{
    throw Bug("Return without a call at line %d", line);
}

// Adds in unsigned arithmetic so overflow wraps instead of being undefined: INT_MAX + 1 yields
// INT_MIN.
int32_t wrappingAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// The variables of one run. Integer and meta variables are read and
// written straight in the state's value arrays, fetched once per run on
// first use; the other kinds go through their Variable.
class Access {
public:
    Access(PublicState& state, const VariableTable& table)
        : state_(state), variables_(table.data()), count_(uint32_t(table.size()))
    {
    }

    Variable* variable(int32_t reference, int line) const
    {
        // The unsigned cast sends negative references to the same check: -1 becomes 4294967295,
        // which is never below the count.
        if (uint32_t(reference) >= count_)
            badReference(reference, line);
        return variables_[reference];
    }

    // Regular and meta values come straight from the cached arrays at the variable's index, and
    // constants from the variable itself. Every other kind goes through its own virtual getValue.
    int load(Variable* variable)
    {
        switch (variable->getKind()) {
        case Variable::Kind::Regular:
            return integers()[static_cast<RegularVariable*>(variable)->getIndex()];
        case Variable::Kind::Meta:
            return metas()[static_cast<MetaVariable*>(variable)->getIndex()];
        case Variable::Kind::Constant:
            return static_cast<ConstantVariable*>(variable)->getConstantValue();
        case Variable::Kind::Static:
            return static_cast<StaticVariable*>(variable)->getValue(state_);
        default:
            return variable->getValue(state_);
        }
    }

    // Regular and meta writes are checked against the row's min and max before anything is
    // written, so a rejected value leaves the variable unchanged. The interpreter turns false into
    // failAssignment.
    bool store(Variable* variable, int value)
    {
        switch (variable->getKind()) {
        case Variable::Kind::Regular: {
            auto* regular = static_cast<RegularVariable*>(variable);
            if (!integerRows_.accepts(regular->getIndex(), value))
                return false;
            integers()[regular->getIndex()] = value;
            return true;
        }
        case Variable::Kind::Meta: {
            auto* meta = static_cast<MetaVariable*>(variable);
            if (!metaRows_.accepts(meta->getIndex(), value))
                return false;
            metas()[meta->getIndex()] = value;
            return true;
        }
        case Variable::Kind::Static:
            return static_cast<StaticVariable*>(variable)->setValue(state_, value);
        default:
            return variable->setValue(state_, value);
        }
    }

    // For these kinds the sum wraps and then goes through store, so a result outside the row's
    // range is rejected. For example, value 9, amount 2 and max 10 gives 11, and the method
    // returns false.
    bool increment(Variable* variable, int amount)
    {
        switch (variable->getKind()) {
        case Variable::Kind::Regular:
        case Variable::Kind::Meta:
        case Variable::Kind::Static:
            return store(variable, wrappingAdd(load(variable), amount));
        default:
            return variable->increment(state_, amount);
        }
    }

    // Copies the whole value of `source` into `target`: a target without
    // children takes the source's value, otherwise the children are copied
    // pairwise in order. Stops at the first write that fails.
    bool copy(Variable* target, Variable* source)
    {
        int children = target->getChildCount();
        if (children == 0)
            return store(target, load(source));
        // Extra children on either side are left out: target children beyond the source's count
        // keep their values. Children copied before a failing write keep their new values.
        children = std::min(children, source->getChildCount());
        for (int k = 0; k < children; ++k)
            if (!copy(target->getChild(k), source->getChild(k)))
                return false;
        return true;
    }

private:
    int* integers()
    {
        // Fetched at most once per run, and only if the code touches such a variable.
        if (!integers_)
            integers_ = state_.getVariables();
        return integers_;
    }

    int* metas()
    {
        if (!metas_)
            metas_ = state_.getMetaVariables();
        return metas_;
    }

    // The bounds of one table's rows, fetched on the first write.
    class Rows {
    public:
        explicit Rows(VariableInfo& (*table)()) : table_(table) {}
        // min <= value <= max of the row; a missing row throws the
        // table's RuntimeError.
        bool accepts(int row, int value)
        {
            // The table is looked up on the first write only, then its rows and size are kept for
            // the rest of the run.
            if (!rows_) {
                const VariableInfo& table = table_();
                rows_ = table.values();
                count_ = uint32_t(table.size());
            }
            if (uint32_t(row) >= count_)
                table_().getVariable(row);
            return rows_[row].min <= value && value <= rows_[row].max;
        }

    private:
        VariableInfo& (*table_)();
        const VariableInfoValues* rows_ = nullptr;
        uint32_t count_ = 0;
    };

    PublicState& state_;
    Variable* const* variables_;
    uint32_t count_;
    Rows integerRows_{&VariableInfo::integers};
    Rows metaRows_{&VariableInfo::metas};
    int* integers_ = nullptr;
    int* metas_ = nullptr;
};

// The mnemonics by opcode; INCREMENT has none.
constexpr const char* mnemonics[] = {
    "push", "loadvar", "plus", "mult", "div", "mod", "band", "bor", "bxor",
    "blsh", "brsh", "and", "lt", "le", "eq", "min", "max", "assign", "assignN",
    nullptr, "uminus", "not", "copy", "pop", "swap", "cexpr", "array", "jmp",
    "jmpz", "data", "halt", "call ", "return", "line", "nop",
};

// The words followed by an operand word. print and mayFail step by two for these, while run
// advances pc itself in each case.
constexpr bool hasOperand(int32_t op)
{
    return op == opcode::PUSH || op == opcode::JMP || op == opcode::JMPZ || op == opcode::DATA
        || op == opcode::LINE;
}

} // namespace

int Program::append(int32_t word)
{
    // Returns the new word's address, usable as a jump or call target.
    code_.push_back(word);
    return int(code_.size()) - 1;
}

int Program::reserve(int n)
{
    // The n new words are zero. The first one's address is returned, so the caller can overwrite
    // them.
    int first = int(code_.size());
    code_.resize(code_.size() + size_t(n), 0);
    return first;
}

int Program::run(PublicState& state, int start) const
{
    const int32_t* const code = code_.data();
    const uint32_t end = uint32_t(code_.size());
    Access access(state, *variables_);

    int32_t stack[stackSlots];
    // Slot 0 is never a value: an empty stack has sp 0, need compares sp with the item count, and
    // HALT on an empty stack returns this 0.
    stack[0] = 0;
    int sp = 0; // the top slot; 0 when the stack is empty
    int fp = 0; // the slot above the current frame record; 0 outside calls
    int line = 0;
    uint32_t pc = uint32_t(start);

    // The guards of the stack and of operand fetches.
    auto need = [&](int items) {
        // sp equals the number of items, because slot 0 is unused.
        if (sp < items)
            badUnderflow(line);
    };
    auto grow = [&](int slots) {
        // Running out of slots is a failure of the model (CannotEvaluateExpression), unlike
        // underflow, which is a Bug.
        if (sp > topSlot - slots)
            failOverflow(line);
    };
    auto operand = [&]() {
        // The operand word must lie inside the code; the opcode word itself was checked at the top
        // of the loop.
        if (pc + 1 >= end)
            badAddress(pc + 1);
        return code[pc + 1];
    };

    for (;;) {
        if (pc >= end)
            badAddress(pc);
        switch (code[pc]) {
        case opcode::PUSH:
            grow(1);
            stack[sp + 1] = operand();
            ++sp;
            pc += 2;
            break;
        case opcode::LOADVAR:
            need(1);
            // Replaces the reference on top with the variable's value.
            stack[sp] = access.load(access.variable(stack[sp], line));
            ++pc;
            break;
        case opcode::PLUS:
            need(2);
            --sp;
            stack[sp] = wrappingAdd(stack[sp], stack[sp + 1]);
            ++pc;
            break;
        case opcode::MULT:
            need(2);
            --sp;
            stack[sp] = int32_t(uint32_t(stack[sp]) * uint32_t(stack[sp + 1]));
            ++pc;
            break;
        case opcode::DIV: {
            need(2);
            int32_t b = stack[sp--];
            int32_t a = stack[sp];
            if (b == 0)
                failDivision(line);
            // Dividing by -1 is done as a wrapping negation. This way INT_MIN / -1 yields INT_MIN,
            // and the division that would overflow is never executed.
            stack[sp] = b == -1 ? int32_t(0u - uint32_t(a)) : a / b;
            ++pc;
            break;
        }
        case opcode::MOD: {
            need(2);
            int32_t b = stack[sp--];
            int32_t a = stack[sp];
            if (b == 0)
                failDivision(line);
            // Any value modulo -1 is 0, and returning it directly keeps INT_MIN % -1 from being
            // computed.
            stack[sp] = b == -1 ? 0 : a % b;
            ++pc;
            break;
        }
        case opcode::BAND:
            need(2);
            --sp;
            stack[sp] &= stack[sp + 1];
            ++pc;
            break;
        case opcode::BOR:
            need(2);
            --sp;
            stack[sp] |= stack[sp + 1];
            ++pc;
            break;
        case opcode::BXOR:
            need(2);
            --sp;
            stack[sp] ^= stack[sp + 1];
            ++pc;
            break;
        case opcode::BLSH: {
            need(2);
            int32_t b = stack[sp--];
            if (b < 0)
                failLeftShift(line);
            // Only the low five bits of the count are used, so 1 << 33 yields 2. The unsigned
            // shift drops the bits that leave the top.
            stack[sp] = int32_t(uint32_t(stack[sp]) << (b & 31));
            ++pc;
            break;
        }
        case opcode::BRSH: {
            need(2);
            int32_t b = stack[sp--];
            if (b < 0)
                failRightShift(line);
            // The count is masked to five bits as for the left shift, so a count of 32 shifts by
            // 0.
            stack[sp] >>= (b & 31);
            ++pc;
            break;
        }
        case opcode::AND:
            need(2);
            --sp;
            // Both operands were already evaluated, so there is no short-circuit. The result is 0
            // or 1.
            stack[sp] = stack[sp] != 0 && stack[sp + 1] != 0;
            ++pc;
            break;
        case opcode::LT:
            need(2);
            --sp;
            stack[sp] = stack[sp] < stack[sp + 1];
            ++pc;
            break;
        case opcode::LE:
            need(2);
            --sp;
            stack[sp] = stack[sp] <= stack[sp + 1];
            ++pc;
            break;
        case opcode::EQ:
            need(2);
            --sp;
            stack[sp] = stack[sp] == stack[sp + 1];
            ++pc;
            break;
        case opcode::MIN:
            need(2);
            --sp;
            stack[sp] = std::min(stack[sp], stack[sp + 1]);
            ++pc;
            break;
        case opcode::MAX:
            need(2);
            --sp;
            stack[sp] = std::max(stack[sp], stack[sp + 1]);
            ++pc;
            break;
        case opcode::ASSIGN: {
            need(2);
            // Only the value is popped: the target's reference stays on top after the assignment.
            int32_t value = stack[sp--];
            Variable* target = access.variable(stack[sp], line);
            if (!access.store(target, value))
                failAssignment(*target, line);
            ++pc;
            break;
        }
        case opcode::ASSIGNN: {
            need(2);
            // The source is a reference as well, and its whole value is copied. The target's
            // reference stays on top.
            int32_t source = stack[sp--];
            Variable* target = access.variable(stack[sp], line);
            if (!access.copy(target, access.variable(source, line)))
                failAssignment(*target, line);
            ++pc;
            break;
        }
        case opcode::INCREMENT: {
            need(2);
            // The amount is popped and the target's reference stays on top, as with ASSIGN.
            int32_t amount = stack[sp--];
            Variable* target = access.variable(stack[sp], line);
            if (!access.increment(target, amount))
                failIncrement(*target, line);
            ++pc;
            break;
        }
        case opcode::UMINUS:
            need(1);
            stack[sp] = int32_t(0u - uint32_t(stack[sp]));
            ++pc;
            break;
        case opcode::NOT:
            need(1);
            stack[sp] = stack[sp] == 0;
            ++pc;
            break;
        case opcode::COPY:
            need(1);
            grow(1);
            stack[sp + 1] = stack[sp];
            ++sp;
            ++pc;
            break;
        case opcode::POP:
            need(1);
            --sp;
            ++pc;
            break;
        case opcode::SWAP:
            need(2);
            std::swap(stack[sp - 1], stack[sp]);
            ++pc;
            break;
        case opcode::CEXPR:
            // Four items become one: the lower three slots are dropped and the fourth from the top
            // is overwritten with 1, whatever it held.
            need(4);
            sp -= 3;
            stack[sp] = 1;
            ++pc;
            break;
        case opcode::ARRAY: {
            need(2);
            // The reference and the index become the element's own reference, which LOADVAR,
            // ASSIGN or another ARRAY can then use. An index past the last child makes getChild
            // return null, which fails here.
            int32_t index = stack[sp--];
            if (index < 0)
                failNegativeIndex(line);
            Variable* element = access.variable(stack[sp], line)->getChild(index);
            if (!element)
                failIndex(line);
            stack[sp] = element->getTableIndex();
            ++pc;
            break;
        }
        case opcode::JMP:
            // The target is not checked here. The check at the top of the loop reports an
            // out-of-range target, including a negative one, which becomes a huge unsigned value.
            pc = uint32_t(operand());
            break;
        case opcode::JMPZ: {
            need(1);
            int32_t target = operand();
            // The condition is popped whether or not the jump is taken.
            pc = stack[sp--] == 0 ? uint32_t(target) : pc + 2;
            break;
        }
        case opcode::DATA: {
            int32_t slots = operand();
            // Asking for more slots than are left is a Bug here, not the overflow failure that
            // grow reports.
            if (slots < 0 || slots > topSlot - sp)
                badData(slots, line);
            std::fill(stack + sp + 1, stack + sp + 1 + slots, 0);
            sp += slots;
            pc += 2;
            break;
        }
        case opcode::HALT:
            // The top item is the result; on an empty stack this is the 0 in slot 0.
            return stack[sp];
        // The entry address on top is replaced by a three-slot record (caller's fp, return
        // address, line), followed by one zero slot that fp then marks. For example, with the
        // entry in slot 5 the record fills slots 5 to 7, and sp and fp both become 8.
        case opcode::CALL: {
            need(1);
            grow(3);
            uint32_t entry = uint32_t(stack[sp]);
            stack[sp] = fp;
            // CALL has no operand word, so execution resumes at the word right after it.
            stack[sp + 1] = int32_t(pc + 1);
            stack[sp + 2] = line;
            sp += 3;
            stack[sp] = 0;
            fp = sp;
            pc = entry;
            break;
        }
        case opcode::RETURN: {
            // A record needs slots from 1 up, so any frame has fp of at least 4. An fp above sp
            // means the frame's slot was popped.
            if (fp < 4 || fp > sp)
                badReturn(line);
            // Continuing the CALL example: a result on top at slot 10 moves to slot 5, and sp
            // becomes 5. The entry address is thus replaced by the result, and the caller's fp, pc
            // and line come back.
            int record = fp - 3;
            int32_t result = stack[sp];
            fp = stack[record];
            pc = uint32_t(stack[record + 1]);
            line = stack[record + 2];
            stack[record] = result;
            sp = record;
            break;
        }
        case opcode::LINE:
            // The line number only labels error messages. CALL saves it and RETURN restores it, so
            // a caller's line comes back after a call.
            line = operand();
            pc += 2;
            break;
        case opcode::NOP:
            ++pc;
            break;
        default:
            badOpcode();
        }
    }
}

namespace {

// A slot of the operand stack as mayFail follows it: its value when the
// code fixes it (a pushed constant, or the reference of an element that
// constants name), none otherwise.
using KnownSlot = std::optional<int32_t>;

// Joins the stacks of two paths into a jump target; false when their
// depths differ.
bool joinStacks(std::vector<KnownSlot>& into, const std::vector<KnownSlot>& other)
{
    // Slots that differ become unknown. For example, [3, 5] joined with [3, 6] gives [3, none].
    if (into.size() != other.size())
        return false;
    for (size_t k = 0; k < into.size(); ++k)
        if (into[k] != other[k])
            into[k].reset();
    return true;
}

} // namespace

// Returns false only for code it can follow from start to HALT using forward jumps alone, with
// every word on the way one that run cannot fail on, given what is known at that point. Any
// backward jump, stack mismatch, word without a case or limit reached gives true. True therefore
// means only that failure was not ruled out.
bool Program::mayFail(int start) const
{
    // Far below the stack's slots: one word pushes at most one slot.
    constexpr int64_t longestStraightCode = 512;
    const int64_t end = int64_t(code_.size());
    std::vector<KnownSlot> stack;
    // The stacks that forward jumps bring to their targets.
    std::map<int64_t, std::vector<KnownSlot>> atTarget;
    // Whether the word at pc follows the one before it (no JMP between).
    bool fallsThrough = true;
    auto pop = [&](size_t n) {
        // Too few slots answers true through the caller, just as run would throw a Bug.
        if (stack.size() < n)
            return false;
        stack.resize(stack.size() - n);
        return true;
    };
    auto jumpTo = [&](int64_t target) {
        // The first jump to a target records its stack; later jumps to the same target are joined
        // into it.
        auto [found, added] = atTarget.emplace(target, stack);
        return added || joinStacks(found->second, stack);
    };
    // A start outside the code, or 512 words without a HALT, ends the loop and gives true.
    for (int64_t pc = start; pc >= 0 && pc < end && pc - start < longestStraightCode;) {
        if (auto found = atTarget.find(pc); found != atTarget.end()) {
            // After a JMP, only jumps reach this word, so their stack becomes the current one.
            // Otherwise the fall-through stack is joined with theirs, and differing depths give
            // true.
            if (!fallsThrough)
                stack = std::move(found->second);
            else if (!joinStacks(stack, found->second))
                return true;
            fallsThrough = true;
            // Erased once reached, so any entry left at HALT is a target past it that the scan
            // never checked.
            atTarget.erase(found);
        }
        const int32_t op = code_[size_t(pc)];
        const bool hasOperandWord = hasOperand(op);
        // An operand word cut off by the end of the code counts as a possible failure.
        if (hasOperandWord && pc + 1 >= end)
            return true;
        const int32_t operand = hasOperandWord ? code_[size_t(pc + 1)] : 0;
        // Words after a JMP that no recorded target reaches are skipped until the next target.
        if (!fallsThrough) {
            // Code no path reaches; only its length matters.
            if (op == opcode::HALT)
                return !atTarget.empty();
            pc += hasOperandWord ? 2 : 1;
            continue;
        }
        switch (op) {
        case opcode::HALT:
            return !atTarget.empty();
        case opcode::JMP:
            // A target at or before the jump would form a loop, which this walk does not follow.
            if (operand <= pc || !jumpTo(operand))
                return true;
            fallsThrough = false;
            break;
        case opcode::JMPZ:
            // The condition is popped first, so the taken and the fall-through path share the same
            // stack.
            if (operand <= pc || !pop(1) || !jumpTo(operand))
                return true;
            break;
        case opcode::PUSH:
            // A pushed operand is a known constant, which ARRAY can later use.
            stack.emplace_back(operand);
            break;
        case opcode::LINE:
        case opcode::NOP:
            break;
        case opcode::LOADVAR:
        case opcode::UMINUS:
        case opcode::NOT:
            if (!pop(1))
                return true;
            // The result depends on the state, so its slot is unknown.
            stack.emplace_back();
            break;
        case opcode::PLUS:
        case opcode::MULT:
        case opcode::BAND:
        case opcode::BOR:
        case opcode::BXOR:
        case opcode::AND:
        case opcode::LT:
        case opcode::LE:
        case opcode::EQ:
        case opcode::MIN:
        case opcode::MAX:
            if (!pop(2))
                return true;
            stack.emplace_back();
            break;
        case opcode::CEXPR:
            if (!pop(4))
                return true;
            stack.emplace_back();
            break;
        case opcode::COPY:
            if (stack.empty())
                return true;
            // The copy is exactly as known as the original.
            stack.push_back(stack.back());
            break;
        case opcode::POP:
            if (!pop(1))
                return true;
            break;
        case opcode::SWAP:
            if (stack.size() < 2)
                return true;
            std::swap(stack[stack.size() - 1], stack[stack.size() - 2]);
            break;
        case opcode::ARRAY: {
            // Safe only where constants name an element that exists: a
            // process member, a field, a cell at a constant index.
            if (stack.size() < 2)
                return true;
            const KnownSlot index = stack.back();
            const KnownSlot reference = stack[stack.size() - 2];
            // For example, known reference 7 and known index 2 pass only if variable 7 has a child
            // 2. That child's reference is then pushed as known, so a nested ARRAY on it can be
            // checked too.
            if (!index || !reference || *index < 0 || *reference < 0 || *reference >= variables_->size())
                return true;
            const Variable* element = (*variables_)[*reference]->getChild(*index);
            if (!element)
                return true;
            pop(2);
            stack.emplace_back(element->getTableIndex());
            break;
        }
        // Division, modulo, shifts, assignments, increments, DATA, CALL, RETURN and unknown
        // opcodes all fall here and count as possible failures.
        default:
            return true;
        }
        pc += hasOperandWord ? 2 : 1;
    }
    // The code or the word limit ran out before a HALT.
    return true;
}

// Writes one line per instruction as "address: mnemonic", with the operand after it where there is
// one. An opcode outside the table or without a mnemonic throws Bug, and so does an operand cut
// off by the end of the code.
void Program::print(std::ostream& out) const
{
    const uint32_t end = uint32_t(code_.size());
    for (uint32_t pc = 0; pc < end;) {
        int32_t op = code_[pc];
        if (op < 0 || op >= int32_t(std::size(mnemonics)) || !mnemonics[op])
            badOpcode();
        out << pc << ": " << mnemonics[op];
        if (hasOperand(op)) {
            if (pc + 1 >= end)
                badAddress(pc + 1);
            out << " " << code_[pc + 1];
            pc += 2;
        } else {
            ++pc;
        }
        out << std::endl;
    }
}
