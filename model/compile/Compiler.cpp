/*
 * Compiles parsed expressions, statements, functions and variable initialisers into words of a
 * stack-machine Program, and resolves names through a VariableTable scope. compile is the core: it
 * emits the code for an expression and reports whether that code leaves a reference (a table
 * index) or a value on the stack. compileValue adds LOADVAR to turn a reference into its value.
 * Forward jumps are emitted with reserve and filled in by patch once the target is known.
 * compileFunction, buildInitialiser and initialiseFrame switch scope_, function_, template_ or
 * sites_ while they run and restore them on return or exception. The build*Program methods append
 * a LINE mark, the code and HALT, and return an expression starting where they began.
 */
#include "model/compile/Compiler.h"

#include "base/Exceptions.h"
#include "model/compile/ClockComparison.h"
#include "model/tables/VariableInfo.h"
#include "parser/checking/ContextVisitor.h"
#include "parser/parsed/Statement.h"

#include <climits>

using namespace opcode;
using VEKT::expression_t;
using VEKT::frame_t;
using VEKT::symbol_t;
using VEKT::type_t;
namespace kind = VEKT::kind;

namespace {

// False for an empty type.
bool hasBase(const type_t& type, const type_t& base)
{
    return !type.empty() && type.getBase() == base;
}

bool isRecord(const expression_t& expression)
{
    return hasBase(expression.getType(), type_t::recordType());
}

// These are the expressions the checker typed as invariant or guard. compile sends every one of
// them that is not a conjunction to compileClockConstraint.
bool isClockConstraint(const expression_t& expression)
{
    const type_t type = expression.getType();
    return hasBase(type, type_t::invariantType()) || hasBase(type, type_t::guardType());
}

// The opcode of a two-operand operator or of its assigning form.
int32_t operatorCode(int32_t k)
{
    // Kinds not listed, EQUAL among them, map to EQ. compile builds the greater-than and not-equal
    // comparisons from LT, LE and EQ followed by NOT.
    switch (k) {
    case kind::MULTIPLY:
    case kind::MULTIPLY_ASSIGN:
        return MULT;
    case kind::DIVIDE:
    case kind::DIVIDE_ASSIGN:
        return DIV;
    case kind::REMAINDER:
    case kind::REMAINDER_ASSIGN:
        return MOD;
    case kind::BIT_AND:
    case kind::BIT_AND_ASSIGN:
        return BAND;
    case kind::BIT_OR:
    case kind::BIT_OR_ASSIGN:
        return BOR;
    case kind::BIT_XOR:
    case kind::BIT_XOR_ASSIGN:
        return BXOR;
    case kind::SHIFT_LEFT:
    case kind::SHIFT_LEFT_ASSIGN:
        return BLSH;
    case kind::SHIFT_RIGHT:
    case kind::SHIFT_RIGHT_ASSIGN:
        return BRSH;
    case kind::MINIMUM:
        return MIN;
    case kind::MAXIMUM:
        return MAX;
    case kind::LESS:
        return LT;
    case kind::LESS_EQUAL:
        return LE;
    default:
        return EQ;
    }
}

// The bounds a variable's writes are checked against.
VEKT::range_t boundsOf(Variable* variable)
{
    switch (variable->getKind()) {
    case Variable::Kind::Regular: {
        const VariableInfoValues& row =
            VariableInfo::integers().getVariable(static_cast<RegularVariable*>(variable)->getIndex());
        return {row.min, row.max};
    }
    case Variable::Kind::Meta: {
        const VariableInfoValues& row =
            VariableInfo::metas().getVariable(static_cast<MetaVariable*>(variable)->getIndex());
        return {row.min, row.max};
    }
    case Variable::Kind::Static: {
        auto* local = static_cast<StaticVariable*>(variable);
        return {local->getMin(), local->getMax()};
    }
    default:
        // Other kinds, constants among them, are checked against the whole int range.
        return {INT_MIN, INT_MAX};
    }
}

// Whether the initial state holds `value` in the variable before the
// initialiser runs: every integer and meta row starts at its initial
// value, and no code before a variable's default can write it (it is
// named only after its declaration). Such a default needs no code, which
// spares an array six words a cell.
bool startsAt(Variable* variable, int value)
{
    switch (variable->getKind()) {
    case Variable::Kind::Regular:
        return VariableInfo::integers().getVariable(static_cast<RegularVariable*>(variable)->getIndex()).initialValue ==
               value;
    case Variable::Kind::Meta:
        return VariableInfo::metas().getVariable(static_cast<MetaVariable*>(variable)->getIndex()).initialValue ==
               value;
    // Static and other variables have no row here, so their default code is always emitted.
    default:
        return false;
    }
}

} // namespace

// Keeps the interpreter by reference, so it must outlive the compiler. scope is where lookup
// starts.
Compiler::Compiler(base::Handle<Program> program, base::Handle<VariableTable> variables,
                   VEKT::Interpreter& interpreter, Variable* scope)
    : program_(std::move(program)), variables_(std::move(variables)), interpreter_(interpreter), scope_(scope)
{
}

// Returns the compiler so that emits chain, as in emit(PUSH).emit(0).
Compiler& Compiler::emit(int32_t word)
{
    program_->append(word);
    return *this;
}

// Appends n words and returns the index of the first, which patch fills later with a jump target
// or code.
int Compiler::reserve(int n) { return program_->reserve(n); }

void Compiler::patch(int index, int32_t word) { *program_->at(index) = word; }

int Compiler::getPosition() const { return program_->size(); }

// Marks the source line of the code that follows with the words LINE and the expression's first
// line.
void Compiler::line(const expression_t& expression)
{
    emit(LINE).emit(expression.getPosition().first_line);
}

// Caches each pair of scope and symbol in found_, so a name looked up again in the same scope is
// not searched again. An empty symbol, or a name the scope cannot find, throws Bug. A failed
// lookup leaves a null cache entry, so a later lookup searches again.
Variable* Compiler::lookup(const expression_t& identifier)
{
    const symbol_t symbol = identifier.getSymbol();
    if (symbol.empty())
        throw Bug("Unknown identifier %s", "");
    Variable*& variable = found_[{scope_, symbol}];
    if (!variable)
        variable = scope_->find(symbol);
    if (!variable)
        throw Bug("Unknown identifier %s", symbol.getName().c_str());
    return variable;
}

// Emits the expression as it stands. Callers use it where the code must yield a reference, which
// compile gives for identifiers, elements, fields and assignments.
void Compiler::compileReference(const expression_t& expression) { compile(expression); }

// A reference is turned into the value it names, and a value is left as it is.
void Compiler::compileValue(const expression_t& expression)
{
    if (compile(expression))
        emit(LOADVAR);
}

// Returns true when the emitted code leaves a reference on the stack, and false when it leaves a
// value. Conjunction is tested before clock constraints, so an && of clock constraints compiles as
// the short-circuit form, with each side reaching compileClockConstraint. Throws Bug for an empty
// expression or an unhandled kind.
bool Compiler::compile(const expression_t& e)
{
    if (e.empty())
        throw Bug("Cannot build expression");
    const int32_t k = e.getKind();
    // Short circuit: the left value is copied, and JMPZ consumes the copy. When the value is 0,
    // the jump skips the right side and leaves that 0 as the result; otherwise the right value is
    // combined with AND. For example, 0 && f() never calls f.
    if (k == kind::AND) {
        compileValue(e[0]);
        emit(COPY).emit(JMPZ);
        const int target = reserve(1);
        compileValue(e[1]);
        emit(AND);
        patch(target, getPosition());
        return false;
    }
    if (isClockConstraint(e))
        return compileClockConstraint(e);

    switch (k) {
    case kind::ADD:
        compileValue(e[0]);
        compileValue(e[1]);
        emit(PLUS);
        return false;
    case kind::SUBTRACT:
        compileValue(e[0]);
        compileValue(e[1]);
        // a − b is computed as a + (−b).
        emit(UMINUS).emit(PLUS);
        return false;
    case kind::MULTIPLY:
    case kind::DIVIDE:
    case kind::REMAINDER:
    case kind::BIT_AND:
    case kind::BIT_OR:
    case kind::BIT_XOR:
    case kind::SHIFT_LEFT:
    case kind::SHIFT_RIGHT:
    case kind::MINIMUM:
    case kind::MAXIMUM:
    case kind::LESS:
    case kind::LESS_EQUAL:
    case kind::EQUAL:
        // Record equality compares every leaf instead of a single word.
        if (k == kind::EQUAL && isRecord(e[0]))
            return compileRecordComparison(e);
        compileValue(e[0]);
        compileValue(e[1]);
        emit(operatorCode(k));
        return false;
    // Built as !(!a && !b). The negated left value drives the short circuit: when a is non-zero,
    // !a is 0, the jump is taken, and the final NOT turns that 0 into 1.
    case kind::OR: {
        compileValue(e[0]);
        emit(NOT).emit(COPY).emit(JMPZ);
        const int target = reserve(1);
        compileValue(e[1]);
        emit(NOT).emit(AND);
        patch(target, getPosition());
        emit(NOT);
        return false;
    }
    // Record inequality is the NOT of leafwise equality.
    case kind::NOT_EQUAL:
        if (isRecord(e[0])) {
            compileRecordComparison(e);
        } else {
            compileValue(e[0]);
            compileValue(e[1]);
            emit(EQ);
        }
        emit(NOT);
        return false;
    // a >= b is built as !(a < b), and a > b below as !(a <= b).
    case kind::GREATER_EQUAL:
        compileValue(e[0]);
        compileValue(e[1]);
        emit(LT).emit(NOT);
        return false;
    case kind::GREATER:
        compileValue(e[0]);
        compileValue(e[1]);
        emit(LE).emit(NOT);
        return false;
    case kind::NOT:
        compileValue(e[0]);
        emit(NOT);
        return false;
    // The code counts as a reference to the target, so compileValue reads back the stored value.
    // Integers and clocks store the value. Bools store it normalised by two NOTs, so 5 becomes 1.
    // Records copy the right side's contents with ASSIGNN. Anything else throws Bug.
    case kind::ASSIGN: {
        compileReference(e[0]);
        const type_t target = e[0].getType();
        if (hasBase(target, type_t::intType()) || hasBase(target, type_t::clockType())) {
            compileValue(e[1]);
            emit(ASSIGN);
        } else if (hasBase(target, type_t::boolType())) {
            compileValue(e[1]);
            emit(NOT).emit(NOT).emit(ASSIGN);
        } else if (hasBase(e[1].getType(), type_t::recordType())) {
            compileReference(e[1]);
            emit(ASSIGNN);
        } else {
            throw Bug("Not supported");
        }
        return true;
    }
    case kind::ADD_ASSIGN:
    case kind::SUBTRACT_ASSIGN: {
        // A bool stores the truth of the sum, as every bool store does.
        const bool toBool = hasBase(e[0].getType(), type_t::boolType());
        // For a bool target, the old value is loaded and the normalised sum is stored, so true +=
        // 1 stores 2 as 1. Other targets add the right side, negated for −=, with INCREMENT.
        compileReference(e[0]);
        if (toBool)
            emit(COPY).emit(LOADVAR);
        compileValue(e[1]);
        if (k == kind::SUBTRACT_ASSIGN)
            emit(UMINUS);
        if (toBool)
            emit(PLUS).emit(NOT).emit(NOT).emit(ASSIGN);
        else
            emit(INCREMENT);
        return true;
    }
    case kind::DIVIDE_ASSIGN:
    case kind::REMAINDER_ASSIGN:
    case kind::MULTIPLY_ASSIGN:
    case kind::BIT_AND_ASSIGN:
    case kind::BIT_OR_ASSIGN:
    case kind::BIT_XOR_ASSIGN:
    case kind::SHIFT_LEFT_ASSIGN:
    case kind::SHIFT_RIGHT_ASSIGN:
        // The old value is read under a copy of the reference and combined with the right side by
        // the operator's opcode. The result is normalised for bool targets and then stored.
        compileReference(e[0]);
        emit(COPY).emit(LOADVAR);
        compileValue(e[1]);
        emit(operatorCode(k));
        if (hasBase(e[0].getType(), type_t::boolType()))
            emit(NOT).emit(NOT);
        emit(ASSIGN);
        return true;
    // A reference-typed identifier holds the index of the variable it stands for, and LOADVAR
    // turns it into that variable's reference. Either way the result is a reference.
    case kind::IDENTIFIER:
        emit(PUSH).emit(lookup(e)->getTableIndex());
        if (!e.getType().empty() && e.getType().hasPrefix(type_t::REFERENCE))
            emit(LOADVAR);
        return true;
    case kind::CONSTANT:
        emit(PUSH).emit(e.getValue());
        return false;
    // The array's reference comes first, then the index value; ARRAY yields the element's
    // reference.
    case kind::ARRAY_ELEMENT:
        compileReference(e[0]);
        compileValue(e[1]);
        emit(ARRAY);
        return true;
    // For x holding 4 the stack goes ref; ref 4; 4 ref; 4 ref 4; 4 ref 5. ASSIGN then stores 5 and
    // POP drops the reference, which leaves the old value 4.
    case kind::POST_INCREMENT:
    case kind::POST_DECREMENT:
        compileReference(e[0]);
        emit(COPY).emit(LOADVAR).emit(SWAP).emit(COPY).emit(LOADVAR);
        emit(PUSH).emit(k == kind::POST_INCREMENT ? 1 : -1);
        emit(PLUS).emit(ASSIGN).emit(POP);
        return false;
    // Stores the old value ± 1 and leaves the reference, so the result counts as a reference, as
    // an assignment's does.
    case kind::PRE_INCREMENT:
    case kind::PRE_DECREMENT:
        compileReference(e[0]);
        emit(COPY).emit(LOADVAR);
        emit(PUSH).emit(k == kind::PRE_INCREMENT ? 1 : -1);
        emit(PLUS).emit(ASSIGN);
        return true;
    case kind::UNARY_MINUS:
        compileValue(e[0]);
        emit(UMINUS);
        return false;
    case kind::FIELD_ACCESS:
        // A field is reached like an array element, using the field's index.
        compileReference(e[0]);
        emit(PUSH).emit(e.getIndex()).emit(ARRAY);
        // A reference parameter named through its process holds the index
        // of the variable it stands for.
        if (!e.getType().empty() && e.getType().hasPrefix(type_t::REFERENCE))
            emit(LOADVAR);
        return true;
    case kind::INLINE_IF:
        return compileConditional(e);
    // The left result is discarded, whether value or reference, and only the right side's result
    // and kind remain.
    case kind::COMMA:
        compile(e[0]);
        emit(POP);
        return compile(e[1]);
    // The channel's value, negated for a receive, so the two directions of one channel give
    // opposite signs.
    case kind::SYNC:
        compileReference(e[0]);
        emit(LOADVAR);
        if (e.getSyncDirection() == VEKT::SYNC_RECEIVE)
            emit(UMINUS);
        return false;
    case kind::CALL:
        return compileCall(e);
    default:
        throw Bug("Cannot build expression");
    }
}

// Accepts only <, <=, ==, >= and >, so != throws Bug here. < and <= emit one CEXPR group on (i, j,
// bound), and > and >= one on (j, i, −bound). == emits both non-strict groups, joined by AND.
bool Compiler::compileClockConstraint(const expression_t& e)
{
    const int32_t k = e.getKind();
    if (k != kind::LESS && k != kind::LESS_EQUAL && k != kind::EQUAL && k != kind::GREATER_EQUAL
        && k != kind::GREATER)
        throw Bug("Cannot normalise %s", e.toString().c_str());
    const ClockComparison parts = splitClockComparison(e);
    switch (k) {
    case kind::LESS:
    case kind::LESS_EQUAL:
        compileClockGroup(parts.i, parts.j, false, parts.bound, k == kind::LESS);
        break;
    case kind::EQUAL:
        compileClockGroup(parts.i, parts.j, false, parts.bound, false);
        compileClockGroup(parts.j, parts.i, true, parts.bound, false);
        emit(AND);
        break;
    default:
        compileClockGroup(parts.j, parts.i, true, parts.bound, k == kind::GREATER);
        break;
    }
    return false;
}

// Pushes the two clock references, with 0 for a missing clock. Then come the bound (negated on
// request, or 0 when absent) and the strictness flag as 1 or 0, before CEXPR.
void Compiler::compileClockGroup(const expression_t& i, const expression_t& j, bool negated,
                                 const expression_t& bound, bool strict)
{
    for (const expression_t* clock : {&i, &j}) {
        if (clock->empty())
            emit(PUSH).emit(0);
        else
            compileReference(*clock);
    }
    if (bound.empty()) {
        emit(PUSH).emit(0);
    } else {
        compileValue(bound);
        if (negated)
            emit(UMINUS);
    }
    emit(PUSH).emit(strict ? 1 : 0).emit(CEXPR);
}

// Both branches end at one point with the same kind of result. Three words are reserved after the
// then branch. When only that branch yields a reference, they become LOADVAR, JMP, end; otherwise
// they become JMP, end, NOP, and an else branch that alone yields a reference gets LOADVAR at its
// end. The result is a reference only when both branches are; for example, c ? x : 1 yields a
// value, with x loaded before the jump.
bool Compiler::compileConditional(const expression_t& e)
{
    compileValue(e[0]);
    emit(JMPZ);
    const int elseTarget = reserve(1);
    const bool thenReference = compile(e[1]);
    const int join = reserve(3);
    patch(elseTarget, getPosition());
    const bool elseReference = compile(e[2]);
    if (thenReference && !elseReference) {
        patch(join, LOADVAR);
        patch(join + 1, JMP);
        patch(join + 2, getPosition());
        return false;
    }
    if (!thenReference && elseReference)
        emit(LOADVAR);
    patch(join, JMP);
    patch(join + 1, getPosition());
    patch(join + 2, NOP);
    return thenReference && elseReference;
}

// The Variable whose shape the value of a record or array expression has,
// when it is fixed by the expression's text (an element stands for all of
// its array's); null when only the type tells (a reference parameter of a
// function, a call).
Variable* Compiler::shapeOf(const expression_t& e)
{
    switch (e.getKind()) {
    case kind::IDENTIFIER:
    case kind::FIELD_ACCESS: {
        Variable* variable = nullptr;
        if (e.getKind() == kind::IDENTIFIER) {
            variable = lookup(e);
        } else if (Variable* record = shapeOf(e[0])) {
            variable = record->getChild(e.getIndex());
        }
        if (!variable || e.getType().empty() || !e.getType().hasPrefix(type_t::REFERENCE))
            return variable;
        // A template's reference parameter holds the index of its argument.
        if (variable->getKind() != Variable::Kind::Constant)
            return nullptr;
        // The constant's value is a table index, and an index outside the table gives null.
        const int target = static_cast<ConstantVariable*>(variable)->getConstantValue();
        return target >= 0 && target < variables_->size() ? (*variables_)[target] : nullptr;
    }
    case kind::ARRAY_ELEMENT: {
        Variable* array = shapeOf(e[0]);
        return array ? array->getChild(0) : nullptr;
    }
    // The shape is taken from the then branch only.
    case kind::INLINE_IF:
        return shapeOf(e[1]);
    case kind::COMMA:
        return shapeOf(e[1]);
    default:
        // An assignment has its target's shape, since its code yields the target.
        return kind::isAssignment(e.getKind()) ? shapeOf(e[0]) : nullptr;
    }
}

// Each side must compile to a reference, else Bug, and each reference is stored in a fresh static
// cell of its own. compareLeaves then emits one EQ per leaf. A type with no leaves yields the
// constant 1.
bool Compiler::compileRecordComparison(const expression_t& e)
{
    // The two references are kept in storage of this comparison, so that
    // each leaf is reached from them.
    Variable* sides[2];
    for (int side = 0; side < 2; ++side) {
        sides[side] = variables_->addStatic(nullptr, symbol_t(), "", INT_MIN, INT_MAX);
        emit(PUSH).emit(sides[side]->getTableIndex());
        if (!compile(e[side]))
            throw Bug("Cannot build expression");
        // ASSIGN stores the reference itself into the cell, not what the reference names, and POP
        // drops the cell's reference.
        emit(ASSIGN).emit(POP);
    }
    std::vector<int32_t> path;
    bool first = true;
    compareLeaves(e[0].getType(), shapeOf(e[0]), path, sides, first);
    if (first)
        emit(PUSH).emit(1);
    return false;
}

// Walks the type depth first, with path holding the child indices from the top. An array's length
// comes from the shape when one is known, else from evaluating the type's length. Each leaf loads
// both sides as the stored reference plus one ARRAY step per path index, then emits EQ, and every
// leaf after the first is joined by AND. For example, a record { int a; int b[2]; } has paths [0],
// [1,0] and [1,1], which give three EQ and two AND.
void Compiler::compareLeaves(const type_t& type, Variable* shape, std::vector<int32_t>& path,
                             Variable* const sides[2], bool& first)
{
    const type_t base = type.getBase();
    if (base == type_t::recordType() || base == type_t::arrayType()) {
        const bool record = base == type_t::recordType();
        const frame_t fields = record ? type.getFields() : frame_t();
        const int32_t count = record ? fields.getSize()
            : shape ? shape->getChildCount()
                    : interpreter_.evaluate(type.getArrayLength());
        for (int32_t k = 0; k < count; ++k) {
            path.push_back(k);
            compareLeaves(record ? fields[k].getType() : type.getSub(), shape ? shape->getChild(k) : nullptr,
                          path, sides, first);
            path.pop_back();
        }
        return;
    }
    for (int side = 0; side < 2; ++side) {
        emit(PUSH).emit(sides[side]->getTableIndex()).emit(LOADVAR);
        for (int32_t k : path)
            emit(PUSH).emit(k).emit(ARRAY);
        emit(LOADVAR);
    }
    emit(EQ);
    if (!first)
        emit(AND);
    first = false;
}

// A copy of the variable's shape (leaves with its name and bounds) under
// `parent`, with empty symbols: the storage an argument is evaluated into
// before it reaches its parameter.
Variable* Compiler::copyShape(Variable* parent, Variable* model)
{
    // A leaf takes the model's bounds, so writes to the copy are checked as writes to the model
    // would be. An inner node is a constant entry that holds the copied children in order.
    if (model->getChildCount() == 0) {
        const VEKT::range_t bounds = boundsOf(model);
        return variables_->addStatic(parent, symbol_t(), model->getName(), bounds.lower, bounds.upper);
    }
    Variable* entry = variables_->addConstant(parent, symbol_t(), 0);
    for (int k = 0; k < model->getChildCount(); ++k)
        copyShape(entry, model->getChild(k));
    return entry;
}

// Expects the parameter's reference on the stack and leaves nothing. A bool passed by value is
// stored normalised, and a reference passed to a reference parameter is stored as it is. A plain
// value passed by value is stored with ASSIGN, and a reference passed by value has its contents
// copied with ASSIGNN.
void Compiler::compileArgument(const type_t& parameter, const expression_t& argument)
{
    const bool byReference = parameter.hasPrefix(type_t::REFERENCE);
    if (!byReference && hasBase(parameter, type_t::boolType())) {
        compileValue(argument);
        emit(NOT).emit(NOT).emit(ASSIGN).emit(POP);
        return;
    }
    const bool reference = compile(argument);
    if (byReference && !reference) {
        Variable* temporary = variables_->addStatic(nullptr, symbol_t(), "", INT_MIN, INT_MAX);
        // A value for a reference parameter is first put into a fresh cell: param value, then
        // param value cell, then param cell value; the cell takes the value, and the parameter
        // takes the cell's reference.
        emit(PUSH).emit(temporary->getTableIndex()).emit(SWAP).emit(ASSIGN).emit(ASSIGN);
    } else if (byReference || !reference) {
        emit(ASSIGN);
    } else {
        emit(ASSIGNN);
    }
    emit(POP);
}

bool Compiler::compileCall(const expression_t& e)
{
    compileReference(e[0]);
    const frame_t parameters = e[0].getType().getParameters();
    const int32_t arguments = e.getSize() - 1;

    // Arguments after a call could overwrite the parameters set before it
    // (they are static): then every argument goes to storage of this call
    // site first.
    bool nested = false;
    // The first argument is skipped, since no parameter is set before it. Staging needs the
    // function's variable, so it happens only when the callee is named directly; for example, f(1,
    // g(2)) stages both arguments.
    for (int32_t k = 2; k <= arguments && !nested; ++k)
        nested = e[k].containsCall();
    Variable* function = nested && e[0].getKind() == kind::IDENTIFIER ? lookup(e[0]) : nullptr;

    if (!function) {
        for (int32_t k = 1; k <= arguments; ++k) {
            // COPY keeps the function reference for the next parameter. PUSH k−1 and ARRAY give
            // the reference of parameter k−1.
            emit(COPY).emit(PUSH).emit(k - 1).emit(ARRAY);
            compileArgument(parameters[k - 1].getType(), e[k]);
        }
    } else {
        std::vector<Variable*> temporaries;
        for (int32_t k = 1; k <= arguments; ++k) {
            Variable* parameter = function->getChild(k - 1);
            if (!parameter)
                throw Bug("Cannot build expression");
            // Each cell matches its parameter's shape and bounds, and every argument is evaluated
            // into its cell before any parameter is written.
            temporaries.push_back(copyShape(nullptr, parameter));
            emit(PUSH).emit(temporaries.back()->getTableIndex());
            compileArgument(parameters[k - 1].getType(), e[k]);
        }
        for (int32_t k = 1; k <= arguments; ++k) {
            emit(COPY).emit(PUSH).emit(k - 1).emit(ARRAY);
            // Only then is each cell copied into its parameter with ASSIGNN.
            emit(PUSH).emit(temporaries[size_t(k - 1)]->getTableIndex()).emit(ASSIGNN).emit(POP);
        }
    }
    // LOADVAR turns the entry's reference into the constant it holds, which compileFunction set to
    // the position of the function's first code word.
    emit(LOADVAR).emit(CALL);
    if (!isRecord(e))
        return false;
    // A record comes back as the function's result variable: this call
    // site copies it into storage of its own at once, so that another call
    // of the function cannot change it.
    Variable* entry = e[0].getKind() == kind::IDENTIFIER ? lookup(e[0]) : nullptr;
    // compileFunction adds the result cell as the entry's last child.
    Variable* result = entry ? entry->getChild(entry->getChildCount() - 1) : nullptr;
    // When the result is not found that way, the copy is a fresh local of the call's type. PUSH
    // and SWAP put the copy under the returned reference for ASSIGNN, and the call then yields the
    // copy's reference.
    Variable* temporary = result && result->getSymbol().empty() && result->getChildCount() > 0
        ? copyShape(nullptr, result)
        : declareLocal(nullptr, e.getType(), "", symbol_t());
    emit(PUSH).emit(temporary->getTableIndex()).emit(SWAP).emit(ASSIGNN);
    return true;
}

// HALT ends every program, and the returned expression runs from start.
base::Handle<ProgramExpression> Compiler::finish(int start)
{
    emit(HALT);
    return new ProgramExpression(program_, start);
}

// Keeps compile's result as it is, value or reference. buildValueProgram always ends with a value,
// and buildReferenceProgram ends with what compileReference emits.
base::Handle<ProgramExpression> Compiler::buildProgram(const expression_t& expression)
{
    const int start = getPosition();
    line(expression);
    compile(expression);
    return finish(start);
}

base::Handle<ProgramExpression> Compiler::buildValueProgram(const expression_t& expression)
{
    const int start = getPosition();
    line(expression);
    compileValue(expression);
    return finish(start);
}

base::Handle<ProgramExpression> Compiler::buildReferenceProgram(const expression_t& expression)
{
    const int start = getPosition();
    line(expression);
    compileReference(expression);
    return finish(start);
}

// The entry is a constant that holds the code position, which calls load and jump to; the body's
// locals are declared under it. For a record return type, a result cell named after the function
// with () is added after the body. The trailing PUSH and RETURN serve a body that ends without a
// return, yielding the result reference or 0.
void Compiler::compileFunction(VEKT::function_t& function)
{
    Variable* entry = variables_->addConstant(scope_, function.symbol, getPosition());
    const type_t returned = function.symbol.getType().getSub();
    Variable* result = hasBase(returned, type_t::recordType())
        ? declareLocal(nullptr, returned, function.symbol.getName() + "()", symbol_t())
        : nullptr;
    const Function outer = function_;
    Variable* outerScope = scope_;
    scope_ = entry;
    function_ = {returned, result};
    // scope_ and function_ are restored whether the body compiles or throws, so a failed function
    // leaves the compiler in its outer state.
    try {
        if (function.body)
            function.body->accept(this);
    } catch (...) {
        scope_ = outerScope;
        function_ = outer;
        throw;
    }
    scope_ = outerScope;
    function_ = outer;
    // The result follows the parameters and locals, where a call finds it.
    if (result)
        entry->addChild(result);
    emit(PUSH).emit(result ? result->getTableIndex() : 0).emit(RETURN);
}

// Builds the table entries for a declaration. A reference gets one cell in [0, INT_MAX] to hold a
// table index. Arrays and records become constant entries with one child per element or field,
// named like a[2] or r.f. Ints get their evaluated range and bools [0, 1]; any other type throws
// Bug.
Variable* Compiler::declareLocal(Variable* parent, const type_t& type, const std::string& name,
                                 const symbol_t& symbol)
{
    if (type.hasPrefix(type_t::REFERENCE))
        return variables_->addStatic(parent, symbol, name, 0, INT_MAX);
    const type_t base = type.getBase();
    if (base == type_t::arrayType()) {
        const int32_t size = interpreter_.evaluate(type.getArrayLength());
        Variable* entry = variables_->addConstant(parent, symbol, 0);
        for (int32_t k = 0; k < size; ++k)
            declareLocal(entry, type.getSub(), name + "[" + std::to_string(k) + "]", symbol_t());
        return entry;
    }
    if (base == type_t::recordType()) {
        Variable* entry = variables_->addConstant(parent, symbol, 0);
        const frame_t fields = type.getFields();
        for (int32_t k = 0; k < fields.getSize(); ++k)
            declareLocal(entry, fields[k].getType(), name + "." + fields[k].getName(), fields[k]);
        return entry;
    }
    if (base == type_t::intType()) {
        const auto declared = type.getRange();
        // A constant (or a parameter) may have no range: nothing to check.
        if (declared.first.empty() || declared.second.empty())
            return variables_->addStatic(parent, symbol, name, INT_MIN, INT_MAX);
        VEKT::range_t range = interpreter_.evaluateRange(declared);
        // An empty range is narrowed to its lower end, so [5, 3] becomes [5, 5].
        if (range.upper < range.lower)
            range.upper = range.lower;
        return variables_->addStatic(parent, symbol, name, range.lower, range.upper);
    }
    if (base == type_t::boolType())
        return variables_->addStatic(parent, symbol, name, 0, 1);
    throw Bug("Invalid variable type");
}

// A brace list initialises the children in order, each with its element or field type, or an empty
// type past the last field; a missing child throws Bug. A single expression is stored into the
// variable: normalised for bools, copied with ASSIGNN when it compiles to a reference, and stored
// with ASSIGN otherwise.
void Compiler::initialise(Variable* variable, const type_t& type, const expression_t& expression)
{
    if (expression.getKind() == kind::LIST) {
        const bool record = hasBase(type, type_t::recordType());
        const frame_t fields = record ? type.getFields() : frame_t();
        for (int32_t k = 0; k < expression.getSize(); ++k) {
            Variable* child = variable->getChild(k);
            if (!child)
                throw Bug("Cannot build expression");
            const type_t element = record ? (k < fields.getSize() ? fields[k].getType() : type_t())
                : hasBase(type, type_t::arrayType()) ? type.getSub()
                                                     : type_t();
            initialise(child, element, expression[k]);
        }
        return;
    }
    emit(PUSH).emit(variable->getTableIndex());
    if (hasBase(type, type_t::boolType())) {
        compileValue(expression);
        emit(NOT).emit(NOT).emit(ASSIGN);
    } else {
        emit(compile(expression) ? ASSIGNN : ASSIGN);
    }
    emit(POP);
}

// Ints start at 0 when their bounds allow it and at their lower bound otherwise, so [3, 7] gives
// 3; bools start at 0. No code is emitted when the initial state already holds that value. Arrays
// and records recurse into their children, and other types get no code.
void Compiler::initialiseDefault(Variable* variable, const type_t& type)
{
    const type_t base = type.getBase();
    if (base == type_t::intType()) {
        // The bounds the variable was declared with, so that ranges
        // computed for a process need no evaluation here.
        const VEKT::range_t bounds = boundsOf(variable);
        const int value = bounds.contains(0) ? 0 : bounds.lower;
        if (!startsAt(variable, value))
            emit(PUSH).emit(variable->getTableIndex()).emit(PUSH).emit(value).emit(ASSIGN).emit(POP);
    } else if (base == type_t::boolType()) {
        if (!startsAt(variable, 0))
            emit(PUSH).emit(variable->getTableIndex()).emit(PUSH).emit(0).emit(ASSIGN).emit(POP);
    } else if (base == type_t::arrayType()) {
        for (int k = 0; k < variable->getChildCount(); ++k)
            initialiseDefault(variable->getChild(k), type.getSub());
    } else if (base == type_t::recordType()) {
        const frame_t fields = type.getFields();
        for (int32_t k = 0; k < fields.getSize() && k < variable->getChildCount(); ++k)
            initialiseDefault(variable->getChild(k), fields[k].getType());
    }
}

// Walks the frame in order. Each symbol's variable is expected at the same position in scope_ and
// is found by symbol otherwise; a symbol with no variable is skipped. Array types are reduced to
// their element type. A process recurses into its template's frame with its own arguments, with
// scope_ and template_ switched to it and restored afterwards. Int, bool and record symbols take
// an argument first, else the declared initialiser, else the default; other types get no code.
void Compiler::initialiseFrame(const frame_t& frame, const VEKT::argument_map_t& parameters)
{
    for (int32_t position = 0; position < frame.getSize(); ++position) {
        const symbol_t symbol = frame[position];
        Variable* variable = scope_->getChild(position);
        if (!variable || variable->getSymbol() != symbol)
            variable = scope_->findChild(symbol);
        if (!variable)
            continue;
        type_t element = symbol.getType();
        while (hasBase(element, type_t::arrayType()))
            element = element.getSub();
        if (element.empty())
            continue;
        const type_t base = element.getBase();
        if (base == type_t::processType()) {
            const auto* process = static_cast<const VEKT::process_t*>(symbol.getUserData());
            if (!process || !process->templ)
                continue;
            Variable* outer = scope_;
            const VEKT::template_t* outerTemplate = template_;
            scope_ = variable;
            template_ = process->templ;
            try {
                initialiseFrame(process->templ->frame, process->arguments);
            } catch (...) {
                scope_ = outer;
                template_ = outerTemplate;
                throw;
            }
            scope_ = outer;
            template_ = outerTemplate;
        } else if (base == type_t::intType() || base == type_t::boolType() || base == type_t::recordType()) {
            const auto argument = parameters.find(symbol);
            if (argument != parameters.end()) {
                // A reference argument emits no code here.
                if (!symbol.getType().hasPrefix(type_t::REFERENCE)) {
                    // The site is noted before LINE, so it starts at the first word of this part's
                    // code.
                    noteInitialiserPart(argument->second, true);
                    line(argument->second);
                    initialise(variable, symbol.getType(), argument->second);
                }
                continue;
            }
            const auto* declared = static_cast<const VEKT::variable_t*>(symbol.getUserData());
            if (declared && !declared->initialiser.empty()) {
                noteInitialiserPart(declared->initialiser, false);
                line(declared->initialiser);
                initialise(variable, symbol.getType(), declared->initialiser);
            } else {
                initialiseDefault(variable, symbol.getType());
            }
        }
    }
}

// Nothing is recorded without sites. Otherwise the current program position is tied to the
// origin's source position and to a context built from template_ and from whether the part is an
// instantiation argument or a declaration.
void Compiler::noteInitialiserPart(const expression_t& origin, bool argument)
{
    if (!sites_)
        return;
    VEKT::ContextVisitor context(nullptr);
    context.setTemplate(template_);
    if (argument)
        context.enterInstantiation();
    else
        context.enterDeclaration();
    sites_->add(getPosition(), context.get(), origin.getPosition());
}

// When sites are given, the initialiser code is bracketed with sites->begin and sites->end. sites_
// is cleared on both return and exception, so later compilation records nothing. template_ starts
// null for the top-level frame.
base::Handle<ProgramExpression> Compiler::buildInitialiser(const frame_t& frame, InitialiserSites* sites)
{
    const int start = getPosition();
    if (sites)
        sites->begin(program_, start);
    sites_ = sites;
    template_ = nullptr;
    try {
        initialiseFrame(frame, VEKT::argument_map_t());
    } catch (...) {
        sites_ = nullptr;
        throw;
    }
    sites_ = nullptr;
    if (sites)
        sites->end(getPosition());
    return finish(start);
}

// A null statement, such as a missing else branch, emits nothing.
void Compiler::visit(VEKT::Statement* statement)
{
    if (statement)
        statement->accept(this);
}

int Compiler::visitEmptyStatement(VEKT::EmptyStatement*) { return 0; }

// compile may leave a value or a reference, and POP drops either, which keeps the stack balanced.
int Compiler::visitExprStatement(VEKT::ExprStatement* statement)
{
    line(statement->expr);
    compile(statement->expr);
    emit(POP);
    return 0;
}

// Layout: init, loop top, condition with JMPZ to the exit, body, step, JMP back. Without a
// condition, no exit word is reserved and the loop has no exit jump.
int Compiler::visitForStatement(VEKT::ForStatement* statement)
{
    if (!statement->init.empty()) {
        line(statement->init);
        compile(statement->init);
        emit(POP);
    }
    const int loop = getPosition();
    int exit = -1;
    if (!statement->cond.empty()) {
        line(statement->cond);
        compileValue(statement->cond);
        emit(JMPZ);
        exit = reserve(1);
    }
    visit(statement->stat);
    if (!statement->step.empty()) {
        line(statement->step);
        compile(statement->step);
        emit(POP);
    }
    emit(JMP).emit(loop);
    if (exit >= 0)
        patch(exit, getPosition());
    return 0;
}

int Compiler::visitWhileStatement(VEKT::WhileStatement* statement)
{
    const int loop = getPosition();
    line(statement->cond);
    compileValue(statement->cond);
    emit(JMPZ);
    const int exit = reserve(1);
    visit(statement->stat);
    emit(JMP).emit(loop);
    patch(exit, getPosition());
    return 0;
}

// The body runs first. NOT turns a true condition into 0, so JMPZ jumps back while the condition
// holds.
int Compiler::visitDoWhileStatement(VEKT::DoWhileStatement* statement)
{
    const int loop = getPosition();
    visit(statement->stat);
    line(statement->cond);
    compileValue(statement->cond);
    emit(NOT).emit(JMPZ).emit(loop);
    return 0;
}

// Locals are declared in scope_ before the statements are compiled. Each is initialised in order,
// from its initialiser if it has one and by default otherwise. A local without variable data is
// declared but gets no initialisation code.
int Compiler::visitBlockStatement(VEKT::BlockStatement* statement)
{
    const frame_t& frame = statement->frame;
    for (int32_t k = 0; !frame.empty() && k < frame.getSize(); ++k) {
        const symbol_t symbol = frame[k];
        const type_t type = symbol.getType();
        // A type name declared in the block has no storage.
        if (hasBase(type, type_t::typeNameType())) {
            variables_->addConstant(scope_, symbol, 0);
            continue;
        }
        Variable* variable = declareLocal(scope_, type, symbol.getName(), symbol);
        const auto* declared = static_cast<const VEKT::variable_t*>(symbol.getUserData());
        if (!declared)
            continue;
        if (!declared->initialiser.empty()) {
            line(declared->initialiser);
            initialise(variable, type, declared->initialiser);
        } else {
            initialiseDefault(variable, type);
        }
    }
    for (VEKT::Statement* inner : *statement)
        visit(inner);
    return 0;
}

int Compiler::visitSwitchStatement(VEKT::SwitchStatement*) { throw Bug("Not implemented"); }

int Compiler::visitCaseStatement(VEKT::CaseStatement*) { throw Bug("Not implemented"); }

int Compiler::visitDefaultStatement(VEKT::DefaultStatement*) { throw Bug("Not implemented"); }

// With an else branch, the then branch ends by jumping over it. Without one, the false jump lands
// just past the then branch.
int Compiler::visitIfStatement(VEKT::IfStatement* statement)
{
    line(statement->cond);
    compileValue(statement->cond);
    emit(JMPZ);
    const int otherwise = reserve(1);
    visit(statement->trueCase);
    if (statement->falseCase) {
        emit(JMP);
        const int end = reserve(1);
        patch(otherwise, getPosition());
        visit(statement->falseCase);
        patch(end, getPosition());
    } else {
        patch(otherwise, getPosition());
    }
    return 0;
}

int Compiler::visitBreakStatement(VEKT::BreakStatement*) { throw Bug("Not implemented"); }

int Compiler::visitContinueStatement(VEKT::ContinueStatement*) { throw Bug("Not implemented"); }

// A bare return yields the result cell of a record function, or 0. A value returned from another
// function is normalised when the function returns bool.
int Compiler::visitReturnStatement(VEKT::ReturnStatement* statement)
{
    Variable* result = function_.result;
    if (statement->value.empty()) {
        emit(PUSH).emit(result ? result->getTableIndex() : 0).emit(RETURN);
        return 0;
    }
    line(statement->value);
    if (result) {
        // The type checker lets a record function return a plain value:
        // that is evaluated and the result stays as it was.
        emit(PUSH).emit(result->getTableIndex());
        // PUSH, the compiled value and ASSIGNN leave the result reference for RETURN. POP drops a
        // plain value that sits above it.
        if (compile(statement->value))
            emit(ASSIGNN);
        else
            emit(POP);
    } else {
        compileValue(statement->value);
        if (hasBase(function_.returned, type_t::boolType()))
            emit(NOT).emit(NOT);
    }
    emit(RETURN);
    return 0;
}
