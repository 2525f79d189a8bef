#ifndef PARSER_INTERPRETER_H
#define PARSER_INTERPRETER_H

#include "parser/parsed/expression.h"
#include "parser/parsed/range.h"
#include "parser/parsed/symbols.h"
#include "parser/parsed/type.h"

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace VEKT {

// Symbols bound to expressions: constants to their initialisers, template
// parameters of a process to their arguments.
using valuation_t = std::map<symbol_t, expression_t>;

// The expression is not a constant the interpreter can compute.
class InterpreterException : public std::exception {
public:
    const char* what() const noexcept override { return "InterpreterException"; }
};

// Evaluates constant expressions over a valuation. A value is a sequence
// of 32-bit cells: a scalar is one cell, an array its elements' cells in
// index order, a record (or process) its fields' cells in field order, a
// list its elements' cells in order. Arithmetic wraps in 32-bit two's
// complement. A boolean cell of a bound identifier's value is 0 or 1.
//
// Every evaluating operation throws InterpreterException, and nothing
// else, when the expression is not a computable constant: an unbound
// identifier, a kind with side effects or without a constant value, a
// division by zero, INT_MIN / -1 (evaluateCompiled aside), an index out of
// bounds, a binding that refers to itself, a value larger than maxCells,
// or nesting (of operands and bindings together) deeper than maxDepth. A
// failure leaves the valuation unchanged.
//
// The values of bound identifiers are remembered while the valuation is
// unchanged, so shared constant subexpressions are computed once.
class Interpreter {
public:
    // Values with more cells than this are not computed.
    static constexpr int64_t maxCells = 1 << 24;
    // Deeper evaluations are not computed (the stack is finite).
    static constexpr int32_t maxDepth = 4000;

    Interpreter() = default;
    explicit Interpreter(const valuation_t& valuation);

    // Binds every symbol of `valuation` that is not bound yet; bound
    // symbols keep their binding.
    void addValuation(const valuation_t& valuation);
    // Binds `symbol` to `expression`, replacing an earlier binding.
    void bind(const symbol_t& symbol, const expression_t& expression);
    // The caller may change the returned valuation.
    valuation_t& getValuation();
    const valuation_t& getValuation() const { return valuation_; }

    // The first cell of the expression's value (scalars).
    int32_t evaluate(const expression_t& expression);
    // As evaluate, with the expression's own operators computed as
    // compiled code computes them: a negative shift count fails, INT_MIN /
    // -1 is INT_MIN and INT_MIN % -1 is 0. Bound identifiers keep the
    // values evaluate gives them.
    int32_t evaluateCompiled(const expression_t& expression);
    // Appends the expression's cells to `cells`; on failure `cells` holds
    // an unspecified partial result.
    void evaluate(const expression_t& expression, std::vector<int32_t>& cells);
    // One two-operand operator (arithmetic, bitwise, shift, logical,
    // minimum, maximum, comparison) on two scalars.
    int32_t evaluateBinary(int32_t left, int32_t kind, int32_t right) const;
    // [evaluate(lower), evaluate(upper)].
    range_t evaluateRange(const std::pair<expression_t, expression_t>& bounds);
    // The number of cells a value of the type occupies: 1 for scalars, the
    // product of size and element cells for arrays (a size below 1 fails),
    // the sum over the fields for records and processes, 0 for types
    // without values. A count above maxCells fails.
    int32_t countCells(const type_t& type);

private:
    // One cell from `expression`, appended nowhere.
    int32_t evaluateScalar(const expression_t& expression);
    void evaluateIdentifier(const symbol_t& symbol, std::vector<int32_t>& cells);
    void prepare(const symbol_t& root);
    // Makes each boolean cell of a value of `type`, from cell `at` on,
    // 0 or 1; advances `at` past the value.
    void normaliseBooleans(const type_t& type, std::vector<int32_t>& cells, size_t& at);
    void evaluateElement(const expression_t& expression, std::vector<int32_t>& cells);
    void evaluateField(const expression_t& expression, std::vector<int32_t>& cells);
    int64_t countCellsWide(const type_t& type);
    // The length of an array type, computed as constants are.
    int32_t evaluateLength(const type_t& arrayType);
    void forget();
    void forgetFailures();
    void evaluateNode(const expression_t& expression, std::vector<int32_t>& cells);

    valuation_t valuation_;
    // Value of each bound identifier computed since the valuation last
    // changed; no value means its evaluation failed.
    std::map<symbol_t, std::optional<std::vector<int32_t>>> known_;
    // The number of failures in known_.
    int64_t failures_ = 0;
    // Cells of the record and process types counted since the valuation
    // last changed, by their first field.
    std::map<symbol_t, std::pair<frame_t, int64_t>> recordCells_;
    // Identifiers whose binding is being evaluated.
    std::set<symbol_t> active_;
    int32_t depth_ = 0;
    // Whether evaluateBinary computes as compiled code does.
    bool compiled_ = false;
};

} // namespace VEKT

#endif
