/*
 * Evaluates expressions to flat vectors of int32 cells under a valuation that binds symbols to
 * expressions; an array or record is the cells of its elements or fields in order. An identifier's
 * value comes from its binding and is remembered in known_, a failure as an empty optional.
 * active_ catches bindings that read themselves. Recursion depth and cell counts are bounded.
 * Arithmetic wraps in 32 bits, and the compiled_ flag changes only how division and shifts treat
 * edge cases. bind and addValuation drop remembered results that a new binding could change, and
 * forget also clears the cached record sizes.
 */
#include "parser/checking/Interpreter.h"

#include <climits>

namespace VEKT {

namespace {

// Removes `count` cells starting at `from`.
void eraseCells(std::vector<int32_t>& cells, size_t from, int64_t count)
{
    // The cells from `from` up to `from + count` are removed, and later cells move down.
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(from),
                cells.begin() + static_cast<std::ptrdiff_t>(from + static_cast<size_t>(count)));
}

int32_t wrap(uint32_t value)
{
    // The unsigned-to-signed conversion is modular, as C++20 (which std::erase_if below needs)
    // defines it.
    return static_cast<int32_t>(value);
}

// Whether a value of the type has a boolean cell.
bool holdsBoolean(const type_t& type)
{
    if (type.empty())
        return false;
    const type_t base = type.getBase();
    if (base == type_t::boolType())
        return true;
    // Type names and arrays are looked through to their element type.
    if (base == type_t::arrayType() || base == type_t::typeNameType())
        return holdsBoolean(type.getSub());
    if (base == type_t::recordType() || base == type_t::processType()) {
        const frame_t fields = type.getFrame();
        for (int32_t i = 0; !fields.empty() && i < fields.getSize(); ++i)
            if (holdsBoolean(fields[i].getType()))
                return true;
    }
    return false;
}

// Sets the arithmetic flag for its lifetime.
class Arithmetic {
public:
    // Restores the outer value on every exit, also when evaluation throws.
    Arithmetic(bool& compiled, bool value) : compiled_(compiled), outer_(compiled) { compiled = value; }
    ~Arithmetic() { compiled_ = outer_; }
    Arithmetic(const Arithmetic&) = delete;
    Arithmetic& operator=(const Arithmetic&) = delete;

private:
    bool& compiled_;
    const bool outer_;
};

} // namespace

Interpreter::Interpreter(const valuation_t& valuation) : valuation_(valuation)
{
}

void Interpreter::addValuation(const valuation_t& valuation)
{
    bool changed = false;
    for (const auto& [symbol, expression] : valuation)
        changed |= valuation_.emplace(symbol, expression).second;
    if (changed)
        forgetFailures();
}

void Interpreter::bind(const symbol_t& symbol, const expression_t& expression)
{
    auto found = valuation_.find(symbol);
    // Rebinding a symbol to the same expression changes nothing and keeps the memo.
    if (found != valuation_.end() && found->second == expression)
        return;
    const bool read = known_.count(symbol) != 0;
    valuation_[symbol] = expression;
    // Every identifier read by a remembered evaluation is remembered too,
    // and a value never reads an unbound identifier: only a symbol read
    // before invalidates values, a new one only failures.
    if (read)
        forget();
    else if (found == valuation_.end())
        forgetFailures();
}

valuation_t& Interpreter::getValuation()
{
    // The caller can change bindings through the reference, so all remembered results are dropped
    // first.
    forget();
    return valuation_;
}

void Interpreter::forget()
{
    known_.clear();
    recordCells_.clear();
    failures_ = 0;
}

void Interpreter::forgetFailures()
{
    // No failure is remembered, so the scan is skipped.
    if (failures_ == 0)
        return;
    // Only failures are removed: a new binding may let them succeed, while successes read only
    // bound symbols.
    std::erase_if(known_, [](const auto& entry) { return !entry.second.has_value(); });
    failures_ = 0;
}

int32_t Interpreter::evaluate(const expression_t& expression)
{
    std::vector<int32_t> cells;
    evaluate(expression, cells);
    // A value of no cells, such as an empty record, is refused. For a multi-cell value the first
    // cell is the answer; evaluateScalar insists on exactly one.
    if (cells.empty())
        throw InterpreterException();
    return cells.front();
}

int32_t Interpreter::evaluateCompiled(const expression_t& expression)
{
    const Arithmetic compiled(compiled_, true);
    return evaluate(expression);
}

int32_t Interpreter::evaluateScalar(const expression_t& expression)
{
    std::vector<int32_t> cells;
    evaluate(expression, cells);
    if (cells.size() != 1)
        throw InterpreterException();
    return cells.front();
}

void Interpreter::evaluate(const expression_t& expression, std::vector<int32_t>& cells)
{
    // Bounds the depth of nested evaluation, so a deep expression fails rather than exhausting the
    // stack.
    if (depth_ >= maxDepth)
        throw InterpreterException();
    ++depth_;
    try {
        evaluateNode(expression, cells);
    } catch (...) {
        // The depth is restored on every exit, so a caught failure leaves later evaluations at the
        // right depth.
        --depth_;
        throw;
    }
    --depth_;
}

void Interpreter::evaluateNode(const expression_t& expression, std::vector<int32_t>& cells)
{
    if (expression.empty())
        throw InterpreterException();
    const int32_t k = expression.getKind();
    switch (k) {
    case kind::IDENTIFIER:
        // An identifier with no symbol cannot be looked up.
        if (expression.getSymbol().empty())
            throw InterpreterException();
        evaluateIdentifier(expression.getSymbol(), cells);
        return;
    case kind::CONSTANT:
        cells.push_back(expression.getValue());
        return;
    case kind::ADD:
    case kind::SUBTRACT:
    case kind::MULTIPLY:
    case kind::DIVIDE:
    case kind::REMAINDER:
    case kind::BIT_AND:
    case kind::BIT_OR:
    case kind::BIT_XOR:
    case kind::SHIFT_LEFT:
    case kind::SHIFT_RIGHT:
    case kind::AND:
    case kind::OR:
    case kind::MINIMUM:
    case kind::MAXIMUM:
    case kind::LESS:
    case kind::LESS_EQUAL:
    case kind::EQUAL:
    case kind::NOT_EQUAL:
    case kind::GREATER_EQUAL:
    case kind::GREATER: {
        // Both operands always: logical operators do not short-circuit.
        const int32_t left = evaluateScalar(expression[0]);
        const int32_t right = evaluateScalar(expression[1]);
        cells.push_back(evaluateBinary(left, k, right));
        return;
    }
    case kind::NOT:
        cells.push_back(evaluateScalar(expression[0]) == 0 ? 1 : 0);
        return;
    case kind::UNARY_MINUS:
        // The negation is done unsigned, so -INT32_MIN wraps to INT32_MIN.
        cells.push_back(wrap(0u - static_cast<uint32_t>(evaluateScalar(expression[0]))));
        return;
    case kind::ARRAY_ELEMENT:
        evaluateElement(expression, cells);
        return;
    case kind::FIELD_ACCESS:
        evaluateField(expression, cells);
        return;
    case kind::LIST: {
        const size_t start = cells.size();
        for (int32_t i = 0; i < expression.getSize(); ++i) {
            evaluate(expression[i], cells);
            // The count is checked after each element, so an oversized list fails before it is
            // fully built.
            if (static_cast<int64_t>(cells.size() - start) > maxCells)
                throw InterpreterException();
        }
        return;
    }
    case kind::INLINE_IF:
        // Only the chosen branch is evaluated.
        evaluate(evaluateScalar(expression[0]) != 0 ? expression[1] : expression[2], cells);
        return;
    default:
        // Any other kind of expression has no value here.
        throw InterpreterException();
    }
}

void Interpreter::evaluateIdentifier(const symbol_t& symbol, std::vector<int32_t>& cells)
{
    auto binding = valuation_.find(symbol);
    // An unbound symbol fails without being remembered, so a later bind can still succeed.
    if (binding == valuation_.end())
        throw InterpreterException();

    auto remembered = known_.find(symbol);
    if (remembered == known_.end()) {
        // The symbol is already being evaluated further up, so its binding reads itself, as x
        // bound to x + 1 does.
        if (active_.count(symbol) != 0)
            throw InterpreterException();
        std::vector<int32_t> value;
        active_.insert(symbol);
        // Bindings are computed as constants, whatever the caller's
        // arithmetic, so remembered values serve both.
        const Arithmetic constant(compiled_, false);
        try {
            // Evaluates the bound symbols this binding reaches first, so the evaluation below
            // finds them remembered.
            prepare(symbol);
            evaluate(binding->second, value);
            if (static_cast<int64_t>(value.size()) > maxCells)
                throw InterpreterException();
            if (holdsBoolean(symbol.getType())) {
                size_t at = 0;
                // Boolean cells are stored as 0 or 1: a bool bound to 5 is remembered as 1.
                normaliseBooleans(symbol.getType(), value, at);
            }
        } catch (const InterpreterException&) {
            active_.erase(symbol);
            // The failure is remembered and counted, so forgetFailures knows there is one to
            // clear.
            known_.emplace(symbol, std::nullopt);
            ++failures_;
            throw;
        } catch (...) {
            active_.erase(symbol);
            throw;
        }
        active_.erase(symbol);
        remembered = known_.emplace(symbol, std::move(value)).first;
    }
    // A remembered failure fails again without evaluating anything.
    if (!remembered->second)
        throw InterpreterException();
    cells.insert(cells.end(), remembered->second->begin(), remembered->second->end());
}

void Interpreter::normaliseBooleans(const type_t& type, std::vector<int32_t>& cells, size_t& at)
{
    // Stops when the value has fewer cells than the type describes.
    if (at >= cells.size())
        return;
    if (!holdsBoolean(type)) {
        // A part with no bool is skipped by its whole cell count.
        at += static_cast<size_t>(countCellsWide(type));
        return;
    }
    const type_t base = type.getBase();
    if (base == type_t::boolType()) {
        cells[at] = cells[at] != 0 ? 1 : 0;
        ++at;
    } else if (base == type_t::typeNameType()) {
        normaliseBooleans(type.getSub(), cells, at);
    } else if (base == type_t::arrayType()) {
        // Each element is normalised in turn, for at most the array's length.
        const int32_t size = evaluateLength(type);
        for (int32_t i = 0; i < size && at < cells.size(); ++i)
            normaliseBooleans(type.getSub(), cells, at);
    } else {
        // Records and processes are normalised field by field in declaration order.
        const frame_t fields = type.getFrame();
        for (int32_t i = 0; i < fields.getSize() && at < cells.size(); ++i)
            normaliseBooleans(fields[i].getType(), cells, at);
    }
}

void Interpreter::prepare(const symbol_t& root)
{
    // Evaluates the bound identifiers that the binding of `root` reaches,
    // and that have no remembered value, in post-order: each then finds
    // the values it reads remembered, so a long chain of constants does
    // not nest evaluations as deep as the chain is long.
    std::vector<std::pair<symbol_t, bool>> stack{{root, false}};
    std::set<symbol_t> seen{root};
    std::vector<symbol_t> order;
    while (!stack.empty()) {
        const auto [symbol, expanded] = stack.back();
        stack.pop_back();
        if (expanded) {
            order.push_back(symbol);
            continue;
        }
        stack.emplace_back(symbol, true);
        // Every symbol pushed is bound: the root by the caller's check, the others by the test
        // below.
        std::vector<expression_t> pending{valuation_.at(symbol)};
        while (!pending.empty()) {
            const expression_t next = pending.back();
            pending.pop_back();
            if (next.empty())
                continue;
            if (next.getKind() != kind::IDENTIFIER) {
                for (int32_t i = 0; i < next.getSize(); ++i)
                    pending.push_back(next[i]);
                continue;
            }
            const symbol_t read = next.getSymbol();
            // Unbound, remembered and active symbols, and symbols already seen, are not pushed, so
            // each is visited once.
            if (!read.empty() && valuation_.count(read) != 0 && known_.count(read) == 0
                && active_.count(read) == 0 && seen.insert(read).second)
                stack.emplace_back(read, false);
        }
    }
    // The root was pushed first, so its expanded entry is popped last and ends the order.
    order.pop_back(); // the root itself, which the caller evaluates
    for (const symbol_t& symbol : order) {
        // An earlier entry's evaluation may already have remembered this symbol.
        if (known_.count(symbol) != 0)
            continue;
        std::vector<int32_t> ignored;
        try {
            evaluateIdentifier(symbol, ignored);
        } catch (const InterpreterException&) {
            // Remembered as failed; it matters only if it is read.
        }
    }
}

void Interpreter::evaluateElement(const expression_t& expression, std::vector<int32_t>& cells)
{
    const type_t arrayType = expression[0].empty() ? type_t() : expression[0].getType();
    if (arrayType.empty() || arrayType.getBase() != type_t::arrayType())
        throw InterpreterException();
    const int64_t size = evaluateLength(arrayType);
    const int64_t elementCells = countCells(arrayType.getSub());
    // The size is checked before the array is evaluated, so an oversized array is never built.
    if (size < 1 || size * elementCells > maxCells)
        throw InterpreterException();

    const size_t start = cells.size();
    evaluate(expression[0], cells);
    // The whole array is evaluated, not just the selected element.
    if (static_cast<int64_t>(cells.size() - start) != size * elementCells)
        throw InterpreterException();
    const int64_t index = evaluateScalar(expression[1]);
    if (index < 0 || index >= size)
        throw InterpreterException();
    // The tail is erased before the head, so `start` still marks the first cell. With size 4, two
    // cells per element and index 1: cells 4 to 7 are erased, then 0 and 1, leaving cells 2 and 3.
    eraseCells(cells, start + static_cast<size_t>((index + 1) * elementCells),
               (size - index - 1) * elementCells);
    eraseCells(cells, start, index * elementCells);
}

void Interpreter::evaluateField(const expression_t& expression, std::vector<int32_t>& cells)
{
    const type_t recordType = expression[0].empty() ? type_t() : expression[0].getType();
    if (recordType.empty())
        throw InterpreterException();
    const frame_t fields = recordType.getFrame();
    const int32_t field = expression.getIndex();
    if (fields.empty() || field < 0 || field >= fields.getSize())
        throw InterpreterException();
    const int64_t total = countCells(recordType);

    const size_t start = cells.size();
    evaluate(expression[0], cells);
    if (static_cast<int64_t>(cells.size() - start) != total)
        throw InterpreterException();
    // Counts the cells of the fields before the selected one, to find where its cells begin.
    int64_t before = 0;
    for (int32_t i = 0; i < field; ++i)
        before += countCellsWide(fields[i].getType());
    const int64_t own = countCellsWide(fields[field].getType());
    // As with array elements, the cells after the field are erased first, then those before it.
    eraseCells(cells, start + static_cast<size_t>(before + own), total - before - own);
    eraseCells(cells, start, before);
}

int32_t Interpreter::evaluateBinary(int32_t left, int32_t k, int32_t right) const
{
    const uint32_t l = static_cast<uint32_t>(left);
    const uint32_t r = static_cast<uint32_t>(right);
    switch (k) {
    case kind::ADD:
        return wrap(l + r);
    case kind::SUBTRACT:
        return wrap(l - r);
    case kind::MULTIPLY:
        return wrap(l * r);
    case kind::DIVIDE:
    case kind::REMAINDER:
        // Division by zero always fails. INT32_MIN / -1 fails only in constant evaluation; under
        // compiled arithmetic it goes to the -1 case below.
        if (right == 0 || (left == INT32_MIN && right == -1 && !compiled_))
            throw InterpreterException();
        // Dividing by -1 is done as an unsigned negation, so INT32_MIN / -1 gives INT32_MIN and
        // the remainder is 0, with no signed overflow.
        if (right == -1)
            return k == kind::DIVIDE ? wrap(0u - l) : 0;
        // C++ division truncates toward zero: -7 / 2 is -3 and -7 % 2 is -1.
        return k == kind::DIVIDE ? left / right : left % right;
    case kind::BIT_AND:
        return wrap(l & r);
    case kind::BIT_OR:
        return wrap(l | r);
    case kind::BIT_XOR:
        return wrap(l ^ r);
    case kind::SHIFT_LEFT:
    case kind::SHIFT_RIGHT:
        // A negative shift count is refused only under compiled arithmetic. Otherwise the count is
        // masked to 5 bits: -1 shifts by 31 and 33 by 1.
        if (right < 0 && compiled_)
            throw InterpreterException();
        // The left shift is done unsigned and wraps; the right shift is arithmetic on the signed
        // value.
        return k == kind::SHIFT_LEFT ? wrap(l << (r & 31)) : left >> (r & 31);
    case kind::AND:
        // Logical and comparison results are 0 or 1.
        return left != 0 && right != 0;
    case kind::OR:
        return left != 0 || right != 0;
    case kind::MINIMUM:
        return left < right ? left : right;
    case kind::MAXIMUM:
        return left > right ? left : right;
    case kind::LESS:
        return left < right;
    case kind::LESS_EQUAL:
        return left <= right;
    case kind::EQUAL:
        return left == right;
    case kind::NOT_EQUAL:
        return left != right;
    case kind::GREATER_EQUAL:
        return left >= right;
    case kind::GREATER:
        return left > right;
    default:
        throw InterpreterException();
    }
}

range_t Interpreter::evaluateRange(const std::pair<expression_t, expression_t>& bounds)
{
    // Each bound that has several cells contributes its first cell.
    const int32_t lower = evaluate(bounds.first);
    const int32_t upper = evaluate(bounds.second);
    return range_t(lower, upper);
}

int32_t Interpreter::evaluateLength(const type_t& arrayType)
{
    // Sizes are constants, also under compiled arithmetic.
    const Arithmetic constant(compiled_, false);
    return evaluate(arrayType.getArrayLength());
}

int32_t Interpreter::countCells(const type_t& type)
{
    // countCellsWide refuses counts above maxCells, so only those counts reach this narrowing.
    return static_cast<int32_t>(countCellsWide(type));
}

int64_t Interpreter::countCellsWide(const type_t& type)
{
    if (type.empty())
        throw InterpreterException();
    const type_t base = type.getBase();
    // Each scalar type takes one cell.
    if (base == type_t::clockType() || base == type_t::intType() || base == type_t::boolType()
        || base == type_t::channelType() || base == type_t::locationType())
        return 1;
    int64_t cells = 0;
    if (base == type_t::arrayType()) {
        const int64_t size = evaluateLength(type);
        if (size < 1)
            throw InterpreterException();
        // The element count is at most maxCells and the length fits in int32, so the product fits
        // in int64.
        cells = size * countCellsWide(type.getSub());
    } else if (base == type_t::recordType() || base == type_t::processType()) {
        const frame_t fields = type.getFrame();
        // A record without fields takes no cells.
        if (fields.empty() || fields.getSize() == 0)
            return 0;
        // A type can hold the same record type many times over.
        const auto counted = recordCells_.find(fields[0]);
        if (counted != recordCells_.end() && counted->second.first == fields)
            return counted->second.second;
        // Stops adding once past maxCells, so an oversized record is not walked to the end.
        for (int32_t i = 0; i < fields.getSize() && cells <= maxCells; ++i)
            cells += countCellsWide(fields[i].getType());
        // Only counts within the limit are cached.
        if (cells <= maxCells)
            recordCells_[fields[0]] = {fields, cells};
    }
    if (cells > maxCells)
        throw InterpreterException();
    return cells;
}

} // namespace VEKT
