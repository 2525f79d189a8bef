#include "parser/checking/TypeChecker.h"

#include "parser/checking/InitialiserException.h"
#include "parser/checking/RangeAnalyser.h"
#include "parser/parsed/Statement.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace VEKT {

namespace {

// The base type, or the empty type, which equals no predefined type.
type_t baseOf(const expression_t& expression)
{
    if (expression.empty() || expression.getType().empty())
        return type_t();
    return expression.getType().getBase();
}

type_t baseOf(const type_t& type)
{
    return type.empty() ? type_t() : type.getBase();
}

bool isIntegerType(const type_t& type)
{
    const type_t base = baseOf(type);
    return base == type_t::intType() || base == type_t::boolType();
}

bool hasRange(const type_t& type)
{
    return !type.getRange().first.empty() && !type.getRange().second.empty();
}

std::optional<int32_t> tryEvaluate(Interpreter& interpreter, const expression_t& expression)
{
    try {
        return interpreter.evaluate(expression);
    } catch (const InterpreterException&) {
        return std::nullopt;
    }
}

// 0 urgent, 1 broadcast, 2 plain: a channel may be passed for a parameter
// of the same or a lower rank.
int channelRank(const type_t& type)
{
    if (type.hasPrefix(type_t::URGENT))
        return 0;
    if (type.hasPrefix(type_t::BROADCAST))
        return 1;
    return 2;
}

type_t stripArrays(type_t type)
{
    while (!type.empty() && type.getBase() == type_t::arrayType())
        type = type.getSub();
    return type;
}

bool sameRangeExpressions(const type_t& first, const type_t& second)
{
    return first.getRange().first.equal(second.getRange().first)
        && first.getRange().second.equal(second.getRange().second);
}

// The name an element of a list initialiser was written with, or "".
std::string elementName(const expression_t& list, int32_t index)
{
    const type_t type = list.getType();
    if (type.empty() || type.getBase() != type_t::recordType())
        return "";
    const frame_t names = type.getFrame();
    if (names.empty() || names.getSize() != list.getSize())
        return "";
    return names[index].getName();
}

// The data terms of a clock comparison, split as compilation splits it:
// the integer terms of sums and differences of clocks.
void collectBoundTerms(const expression_t& term, std::vector<expression_t>& terms)
{
    if (term.empty())
        return;
    if (isInteger(term)) {
        terms.push_back(term);
    } else if (term.getKind() == kind::ADD || term.getKind() == kind::SUBTRACT) {
        collectBoundTerms(term[0], terms);
        collectBoundTerms(term[1], terms);
    }
}

// Adds the constant terms of one side of a clock comparison to `bound`,
// each with `sign` (flipped for the second operand of a difference).
// Precondition: every integer term evaluates.
void addBoundTerms(Interpreter& interpreter, const expression_t& term, int64_t sign, int64_t& bound)
{
    if (term.empty())
        return;
    if (isInteger(term)) {
        bound += sign * tryEvaluate(interpreter, term).value_or(0);
    } else if (term.getKind() == kind::ADD || term.getKind() == kind::SUBTRACT) {
        addBoundTerms(interpreter, term[0], sign, bound);
        addBoundTerms(interpreter, term[1], term.getKind() == kind::ADD ? sign : -sign, bound);
    }
}

const char* const cannotEvaluate = "Constant expression cannot be evaluated";

} // namespace

bool isInteger(const expression_t& expression)
{
    return isIntegerType(expression.empty() ? type_t() : expression.getType());
}

bool isClock(const expression_t& expression)
{
    return baseOf(expression) == type_t::clockType();
}

bool isDiff(const expression_t& expression)
{
    return baseOf(expression) == type_t::diffType();
}

bool isRecord(const expression_t& expression)
{
    return baseOf(expression) == type_t::recordType();
}

bool isVoid(const expression_t& expression)
{
    return baseOf(expression) == type_t::voidType();
}

bool isInvariant(const expression_t& expression)
{
    return expression.empty() || isInteger(expression)
        || baseOf(expression) == type_t::invariantType();
}

bool isGuard(const expression_t& expression)
{
    return baseOf(expression) == type_t::guardType() || isInvariant(expression);
}

bool isConstraint(const expression_t& expression)
{
    return baseOf(expression) == type_t::constraintType() || isGuard(expression);
}

TypeChecker::TypeChecker(TimedAutomataSystem* system, ErrorCollector* errors)
    : ContextVisitor(errors), system_(system), constants_(system->getConstantValuation()),
      ranges_(system->getConstantValuation())
{
    system_->accept(persistent_);
    for (const template_t& templ : system_->getTemplates()) {
        if (templ.parameters.empty())
            continue;
        for (int32_t i = 0; i < templ.parameters.getSize(); ++i)
            templateParameters_.insert(templ.parameters[i]);
    }
    checkExpression(system_->getBeforeUpdate());
    checkExpression(system_->getAfterUpdate());
}

// Declarations and initialisers.

void TypeChecker::visitVariable(variable_t& variable)
{
    checkVariableDeclaration(variable);
    const type_t type = variable.symbol.getType();
    if (!type.empty() && type.hasPrefix(type_t::CONSTANT)) {
        system_->getConstantValuation()[variable.symbol] = variable.initialiser;
        constants_.bind(variable.symbol, variable.initialiser);
        ranges_.bind(variable.symbol, variable.initialiser);
        if (parameterDependent_.count(variable.symbol) != 0)
            parameterDependent_.clear();
    }
}

void TypeChecker::checkVariableDeclaration(variable_t& variable)
{
    enterDeclaration();
    checkType(variable.symbol.getType(), false);
    checkVariableInitialiser(variable);
}

bool TypeChecker::dependsOn(const expression_t& expression, const std::set<symbol_t>& parameters) const
{
    // Walks the tree and the bindings of the constants it reads, each
    // binding once.
    const valuation_t& valuation = constants_.getValuation();
    std::set<symbol_t> followed;
    std::vector<expression_t> pending{expression};
    while (!pending.empty()) {
        const expression_t next = pending.back();
        pending.pop_back();
        if (next.empty())
            continue;
        if (next.getKind() == kind::IDENTIFIER) {
            const symbol_t symbol = next.getSymbol();
            if (symbol.empty())
                continue;
            if (parameters.count(symbol) != 0)
                return true;
            const auto binding = valuation.find(symbol);
            if (binding != valuation.end() && followed.insert(symbol).second)
                pending.push_back(binding->second);
            continue;
        }
        for (int32_t i = 0; i < next.getSize(); ++i)
            pending.push_back(next[i]);
    }
    return false;
}

bool TypeChecker::dependsOnTemplateParameter(const expression_t& expression)
{
    // As dependsOn, but a constant whose answer is known is not followed
    // again. Each followed constant remembers who followed it first: when a
    // parameter is found, that chain depends on it; when none is, no
    // followed constant does.
    const valuation_t& valuation = std::as_const(constants_).getValuation();
    std::map<symbol_t, symbol_t> followedFrom;
    std::vector<std::pair<expression_t, symbol_t>> pending{{expression, symbol_t()}};
    while (!pending.empty()) {
        const auto [next, owner] = pending.back();
        pending.pop_back();
        if (next.empty())
            continue;
        if (next.getKind() != kind::IDENTIFIER) {
            for (int32_t i = 0; i < next.getSize(); ++i)
                pending.emplace_back(next[i], owner);
            continue;
        }
        const symbol_t symbol = next.getSymbol();
        if (symbol.empty())
            continue;
        const auto known = parameterDependent_.find(symbol);
        const bool found = templateParameters_.count(symbol) != 0
            || (known != parameterDependent_.end() && known->second);
        if (!found) {
            const auto binding = valuation.find(symbol);
            if (known == parameterDependent_.end() && binding != valuation.end()
                && followedFrom.emplace(symbol, owner).second)
                pending.emplace_back(binding->second, symbol);
            continue;
        }
        for (symbol_t chain = owner; !chain.empty(); chain = followedFrom.at(chain))
            parameterDependent_[chain] = true;
        return true;
    }
    for (const auto& followed : followedFrom)
        parameterDependent_[followed.first] = false;
    return false;
}

bool TypeChecker::checkIntegerConstant(const expression_t& expression)
{
    if (!checkExpression(expression))
        return false;
    if (!isInteger(expression)) {
        addError(expression, "Integer expression expected");
        return false;
    }
    if (expression.readsAnyOf(persistent_.get())) {
        addError(expression, "Constant expression expected");
        return false;
    }
    return true;
}

void TypeChecker::checkBound(const expression_t& bound, bool constant)
{
    // A valid constant expression that cannot be evaluated depends on a
    // template parameter, or it is broken (1 / 0, a call): compilation
    // could not size the variable.
    if (constant && !dependsOnTemplateParameter(bound))
        addError(bound, cannotEvaluate);
}

void TypeChecker::checkType(const type_t& type, bool inRecord)
{
    checkedRecords_.clear();
    checkTypeParts(type, inRecord);
}

void TypeChecker::checkTypeParts(const type_t& type, bool inRecord)
{
    if (type.empty())
        return;
    const type_t base = type.getBase();
    if (base == type_t::intType()) {
        if (!hasRange(type))
            return;
        const auto [lower, upper] = type.getRange();
        const bool lowerConstant = checkIntegerConstant(lower);
        const bool upperConstant = checkIntegerConstant(upper);
        const std::optional<int32_t> l = tryEvaluate(constants_, lower);
        const std::optional<int32_t> u = tryEvaluate(constants_, upper);
        if (l && u) {
            if (*u < *l) {
                addError(lower, "Invalid integer range");
                addError(upper, "Invalid integer range");
            }
        } else if (inRecord) {
            addError(lower, "Parameterised types not allowed in records.");
            addError(upper, "Parameterised types not allowed in records.");
        } else {
            if (!l)
                checkBound(lower, lowerConstant);
            if (!u)
                checkBound(upper, upperConstant);
        }
    } else if (base == type_t::arrayType()) {
        const expression_t size = type.getArrayLength();
        const bool constant = checkIntegerConstant(size);
        checkTypeParts(type.getSub(), inRecord);
        const std::optional<int32_t> n = tryEvaluate(constants_, size);
        if (!n && inRecord)
            addError(size, "Parameterised types not allowed in records.");
        else if (!n)
            checkBound(size, constant);
        else if (*n < 1)
            addError(size, "Invalid array size");
    } else if (base == type_t::recordType()) {
        const frame_t fields = type.getFields();
        if (fields.empty() || fields.getSize() == 0)
            return;
        // Each record type once per declared type: its fields would report
        // the same faults at the same places every time.
        const auto [checked, isNew] = checkedRecords_.emplace(fields[0], fields);
        if (!isNew && checked->second == fields)
            return;
        for (int32_t i = 0; i < fields.getSize(); ++i)
            checkTypeParts(fields[i].getType(), true);
    }
}

int64_t TypeChecker::countCells(const type_t& type, expression_t& size)
{
    // Sizes that cannot be evaluated, or are below 1, are reported by
    // checkType and count as 1 here.
    if (type.empty())
        return 0;
    const type_t base = type.getBase();
    if (base == type_t::arrayType()) {
        if (size.empty())
            size = type.getArrayLength();
        const std::optional<int32_t> n = tryEvaluate(constants_, type.getArrayLength());
        const int64_t count = n && *n > 1 ? *n : 1;
        return std::min(count * countCells(type.getSub(), size), Interpreter::maxCells + 1);
    }
    if (base == type_t::recordType()) {
        const frame_t fields = type.getFields();
        if (fields.empty() || fields.getSize() == 0)
            return 0;
        const auto counted = countedRecords_.find(fields[0]);
        if (counted != countedRecords_.end() && counted->second.fields == fields) {
            if (size.empty())
                size = counted->second.size;
            return counted->second.cells;
        }
        expression_t firstSize;
        int64_t cells = 0;
        for (int32_t i = 0; i < fields.getSize() && cells <= Interpreter::maxCells; ++i)
            cells += countCells(fields[i].getType(), firstSize);
        cells = std::min(cells, Interpreter::maxCells + 1);
        countedRecords_[fields[0]] = {fields, cells, firstSize};
        if (size.empty())
            size = firstSize;
        return cells;
    }
    return 1;
}

void TypeChecker::checkSize(const type_t& type)
{
    // Every cell of a variable becomes a variable of the compiled model.
    expression_t size;
    if (countCells(type, size) > Interpreter::maxCells)
        addError(size, "Variable is too large");
}

void TypeChecker::checkVariableInitialiser(variable_t& variable)
{
    const type_t type = variable.symbol.getType();
    checkSize(type);
    const expression_t initialiser = variable.initialiser;
    if (initialiser.empty() || !checkExpression(initialiser))
        return;
    if (initialiser.readsAnyOf(persistent_.get())) {
        addError(initialiser, "Constant expression expected");
    } else if (!isSideEffectFree(initialiser)) {
        addError(initialiser, "Initialiser must not have side effects");
    } else {
        try {
            variable.initialiser = checkInitialiser(type, initialiser);
            checkComputable(variable.initialiser);
        } catch (const InitialiserException& fault) {
            addError(fault.getExpression(), fault.what());
        }
    }
}

void TypeChecker::checkComputable(const expression_t& initialiser)
{
    // The initial state is computed from the initialisers: one that can
    // never be evaluated (1 / 0, an index out of range) would fail there.
    // Calls and template parameters are known only then.
    if (initialiser.containsCall() || dependsOnTemplateParameter(initialiser))
        return;
    std::vector<int32_t> cells;
    try {
        constants_.evaluate(initialiser, cells);
    } catch (const InterpreterException&) {
        addError(initialiser, "Initialiser cannot be evaluated");
    }
}

expression_t TypeChecker::checkInitialiser(const type_t& type, const expression_t& initialiser)
{
    if (type.empty() || initialiser.empty())
        return initialiser;
    const type_t base = type.getBase();
    if (base == type_t::arrayType()) {
        if (initialiser.getKind() != kind::LIST)
            throw InitialiserException(initialiser, "Invalid array initialiser");
        const std::optional<int32_t> size = tryEvaluate(constants_, type.getArrayLength());
        if (!size)
            throw InitialiserException(initialiser,
                                       "Arrays with parameterized size cannot have an initialiser");
        if (initialiser.getSize() > *size)
            throw InitialiserException(initialiser, "Excess elements in array initialiser");
        std::vector<expression_t> elements;
        for (int32_t i = 0; i < initialiser.getSize(); ++i) {
            if (!elementName(initialiser, i).empty())
                throw InitialiserException(initialiser[i], "Unknown field specified in initialiser");
            elements.push_back(checkInitialiser(type.getSub(), initialiser[i]));
        }
        if (initialiser.getSize() < *size)
            throw InitialiserException(initialiser, "Missing fields in initialiser");
        return expression_t::makeList(initialiser.getPosition(), kind::LIST, elements, type);
    }
    if (base == type_t::boolType() || base == type_t::intType()) {
        if (!isInteger(initialiser))
            throw InitialiserException(initialiser, "Invalid initialiser");
        if (base == type_t::intType() && hasRange(type)) {
            const std::optional<int32_t> value = tryEvaluate(constants_, initialiser);
            std::optional<range_t> range;
            try {
                range = constants_.evaluateRange(type.getRange());
            } catch (const InterpreterException&) {
            }
            if (value && range && !range->contains(*value))
                throw InitialiserException(initialiser, "Initialiser is out of range");
        }
        return initialiser;
    }
    if (base == type_t::recordType()) {
        const frame_t fields = type.getFields();
        const type_t given = initialiser.getType();
        if (!given.empty() && given.getBase() == type_t::recordType() && given.getFields() == fields)
            return initialiser;
        if (initialiser.getKind() != kind::LIST)
            throw InitialiserException(initialiser, "Invalid initialiser for struct");
        const int32_t count = fields.empty() ? 0 : fields.getSize();
        std::vector<expression_t> placed(static_cast<size_t>(count));
        int32_t field = 0;
        for (int32_t k = 0; k < initialiser.getSize(); ++k, ++field) {
            const std::string name = elementName(initialiser, k);
            if (!name.empty()) {
                field = fields.empty() ? -1 : fields.indexOf(name);
                if (field == -1) {
                    addError(initialiser[k], "Unknown field");
                    break;
                }
            }
            if (field >= count) {
                addError(initialiser[k], "Excess elements in intialiser");
                break;
            }
            if (placed[static_cast<size_t>(field)].empty())
                placed[static_cast<size_t>(field)] = checkInitialiser(fields[field].getType(), initialiser[k]);
            else
                addError(initialiser[k], "Multiple initialisers for field");
        }
        for (const expression_t& value : placed)
            if (value.empty())
                throw InitialiserException(initialiser, "Incomplete initialiser");
        return expression_t::makeList(initialiser.getPosition(), kind::LIST, placed, type);
    }
    return initialiser;
}

// Expressions.

bool TypeChecker::isSideEffectFree(const expression_t& expression) const
{
    return expression.empty() || !expression.writesAnyOf(persistent_.get());
}

bool TypeChecker::isLeftValue(const expression_t& e) const
{
    if (e.empty())
        return false;
    const int32_t k = e.getKind();
    if (k == kind::IDENTIFIER)
        return !e.getType().empty() && !e.getType().hasPrefix(type_t::CONSTANT);
    if (kind::isAssignment(k) || k == kind::ARRAY_ELEMENT || k == kind::PRE_INCREMENT
        || k == kind::PRE_DECREMENT || k == kind::FIELD_ACCESS)
        return isLeftValue(e[0]);
    if (k == kind::INLINE_IF) {
        if (!isLeftValue(e[1]) || !isLeftValue(e[2]))
            return false;
        const symbol_t first = e[1].getSymbol(), second = e[2].getSymbol();
        if (first.empty() || second.empty())
            return false;
        const type_t t1 = stripArrays(first.getType()), t2 = stripArrays(second.getType());
        if (t1.empty() || t2.empty())
            return false;
        return t1.getBase() != type_t::intType() || sameRangeExpressions(t1, t2);
    }
    if (k == kind::COMMA)
        return isLeftValue(e[1]);
    return false;
}

bool TypeChecker::isFixedReference(const expression_t& e) const
{
    if (e.empty())
        return false;
    const int32_t k = e.getKind();
    if (k == kind::IDENTIFIER)
        return !e.getType().empty() && !e.getType().hasPrefix(type_t::CONSTANT);
    if (kind::isAssignment(k) || k == kind::PRE_INCREMENT || k == kind::PRE_DECREMENT
        || k == kind::FIELD_ACCESS)
        return isFixedReference(e[0]);
    if (k == kind::ARRAY_ELEMENT)
        return isFixedReference(e[0]) && !e[1].readsAnyOf(persistent_.get());
    if (k == kind::COMMA)
        return isFixedReference(e[1]);
    return false;
}

bool TypeChecker::areEquivalent(const type_t& first, const type_t& second)
{
    if (first.empty() || second.empty())
        return false;
    const type_t base = first.getBase(), other = second.getBase();
    if (base == type_t::intType() || base == type_t::boolType())
        return other == type_t::intType() || other == type_t::boolType();
    if (base == type_t::clockType())
        return other == type_t::clockType();
    if (base == type_t::channelType())
        return other == type_t::channelType()
            && first.hasPrefix(type_t::URGENT) == second.hasPrefix(type_t::URGENT)
            && first.hasPrefix(type_t::BROADCAST) == second.hasPrefix(type_t::BROADCAST);
    if (base == type_t::arrayType())
        return other == type_t::arrayType() && first.getArrayLength().equal(second.getArrayLength())
            && areEquivalent(first.getSub(), second.getSub());
    if (base == type_t::recordType())
        return other == type_t::recordType() && first.getFields() == second.getFields();
    return false;
}

bool TypeChecker::areAssignmentCompatible(const type_t& target, const type_t& value)
{
    if (target.empty() || value.empty())
        return false;
    const type_t base = target.getBase();
    if (base == type_t::clockType() || base == type_t::intType() || base == type_t::boolType())
        return isIntegerType(value);
    if (base == type_t::recordType())
        return value.getBase() == type_t::recordType() && value.getFields() == target.getFields();
    return false;
}

type_t TypeChecker::typeOfBinaryOperation(const expression_t& l, int32_t op, const expression_t& r) const
{
    const bool li = isInteger(l), ri = isInteger(r);
    const bool lc = isClock(l), rc = isClock(r);
    const bool ld = isDiff(l), rd = isDiff(r);
    switch (op) {
    case kind::ADD:
        if ((li && rc) || (lc && ri))
            return type_t::clockType();
        if ((ld && ri) || (li && rd))
            return type_t::diffType();
        break;
    case kind::SUBTRACT:
        if (lc && ri)
            return type_t::clockType();
        if ((ld && ri) || (li && rd) || (lc && rc))
            return type_t::diffType();
        break;
    case kind::AND:
        if (isInvariant(l) && isInvariant(r))
            return type_t::invariantType();
        if (isGuard(l) && isGuard(r))
            return type_t::guardType();
        if (isConstraint(l) && isConstraint(r))
            return type_t::constraintType();
        break;
    case kind::OR:
        if (isConstraint(l) && isConstraint(r))
            return type_t::constraintType();
        break;
    case kind::LESS:
    case kind::LESS_EQUAL:
        if ((lc && rc) || (lc && ri) || (ld && ri) || (li && rd))
            return type_t::invariantType();
        if (li && rc)
            return type_t::guardType();
        break;
    case kind::EQUAL:
    case kind::NOT_EQUAL:
        if ((lc && rc) || (lc && ri) || (li && rc) || (ld && ri) || (li && rd))
            return op == kind::EQUAL ? type_t::guardType() : type_t::constraintType();
        break;
    case kind::GREATER_EQUAL:
    case kind::GREATER:
        if ((lc && rc) || (li && rc) || (ld && ri) || (li && rd))
            return type_t::invariantType();
        // Only an integer lower bound: a clock constraint on the right is
        // not a bound.
        if (lc && ri)
            return type_t::guardType();
        break;
    default:
        break;
    }
    return type_t();
}

void TypeChecker::checkClockBound(const expression_t& comparison)
{
    // Compilation needs the range of the integer part of a clock
    // constraint (for the extrapolation constants). A part that depends on
    // a template parameter is checked with each instance's arguments.
    std::vector<expression_t> terms;
    collectBoundTerms(comparison[0], terms);
    collectBoundTerms(comparison[1], terms);
    bool constant = !terms.empty();
    for (const expression_t& term : terms) {
        if (dependsOnTemplateParameter(term)) {
            constant = false;
            continue;
        }
        try {
            ranges_.getRange(term);
        } catch (const UndefinedRangeException&) {
            addError(term, "Clock bound must have a known range");
            constant = false;
            continue;
        }
        constant = constant && tryEvaluate(constants_, term).has_value();
    }
    if (!constant)
        return;
    // The bound as the zone holds it: terms on the left move to the right.
    int64_t bound = 0;
    addBoundTerms(constants_, comparison[0], -1, bound);
    addBoundTerms(constants_, comparison[1], 1, bound);
    if (bound <= -maxClockBound || bound >= maxClockBound)
        addError(terms.size() == 1 ? terms[0] : comparison,
                 "Clock bound out of range (its magnitude must be below 1073741823)");
}

int64_t TypeChecker::countClocks(Interpreter& interpreter, const type_t& type)
{
    const type_t base = baseOf(type);
    if (base == type_t::clockType())
        return 1;
    if (base == type_t::arrayType()) {
        const int64_t element = countClocks(interpreter, type.getSub());
        if (element == 0)
            return 0;
        const std::optional<int32_t> size = tryEvaluate(interpreter, type.getArrayLength());
        return size && *size > 0 ? std::min(int64_t(*size) * element, maxZoneDimension + 1) : 0;
    }
    // Records cannot hold clocks.
    return 0;
}

void TypeChecker::leaveSystem(TimedAutomataSystem* system)
{
    int64_t clocks = 0;
    for (const variable_t& variable : system->getGlobals().variables)
        clocks += countClocks(constants_, variable.symbol.getType());
    for (const process_t& process : system->getProcesses()) {
        if (clocks > maxZoneDimension || process.templ == nullptr)
            break;
        Interpreter interpreter(system->getConstantValuation());
        interpreter.addValuation(process.arguments);
        for (const variable_t& variable : process.templ->variables)
            clocks += countClocks(interpreter, variable.symbol.getType());
    }
    if (clocks > maxZoneDimension) {
        clearContext();
        addError(expression_t(), "Too many clocks: a zone holds at most 255, the reference clock included");
    }
}

void TypeChecker::collectParameterisedBounds(const expression_t& expression,
                                             std::vector<expression_t>& terms)
{
    if (expression.empty())
        return;
    const int32_t k = expression.getKind();
    if (k >= kind::LESS && k <= kind::GREATER && !isInteger(expression)) {
        std::vector<expression_t> all;
        collectBoundTerms(expression[0], all);
        collectBoundTerms(expression[1], all);
        for (const expression_t& term : all)
            if (dependsOnTemplateParameter(term))
                terms.push_back(term);
        return;
    }
    if (k == kind::AND || k == kind::OR || k == kind::NOT)
        for (int32_t i = 0; i < expression.getSize(); ++i)
            collectParameterisedBounds(expression[i], terms);
}

bool TypeChecker::checkElement(const expression_t& e)
{
    const expression_t array = e[0], index = e[1];
    bool ok = true;
    if (!isInteger(index)) {
        addError(index, "Integer expected here");
        ok = false;
    }
    if (baseOf(array) != type_t::arrayType()) {
        addError(array, "Array expected here");
        return false;
    }
    if (!ok)
        return false;
    const type_t arrayType = array.getType();
    const std::optional<int32_t> i = tryEvaluate(constants_, index);
    if (i) {
        if (*i < 0) {
            addError(index, "Array index out of range");
            return false;
        }
        const std::optional<int32_t> n = tryEvaluate(constants_, arrayType.getArrayLength());
        if (n && *i >= *n && *n >= 1) {
            addError(index, "Array index out of range");
            return false;
        }
    }
    expression_t node = e;
    node.setType(arrayType.getSub());
    return true;
}

bool TypeChecker::checkOperation(const expression_t& e)
{
    expression_t node = e;
    const int32_t k = e.getKind();
    auto reject = [this](const expression_t& at, const char* message) {
        addError(at, message);
        return false;
    };
    auto typeAs = [&node](const type_t& type) {
        node.setType(type);
        return true;
    };

    switch (k) {
    case kind::RATE:
        return reject(e, "Rate expressions are not supported");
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
        if (isInteger(e[0]) && isInteger(e[1]))
            return typeAs(type_t::intType());
        if ((k == kind::EQUAL || k == kind::NOT_EQUAL) && isRecord(e[0]) && isRecord(e[1])
            && e[0].getType().getFields() == e[1].getType().getFields())
            return typeAs(type_t::intType());
        const type_t type = typeOfBinaryOperation(e[0], k, e[1]);
        if (type.empty())
            return reject(e, "Invalid operands to binary operator");
        if (k >= kind::LESS && k <= kind::GREATER)
            checkClockBound(e);
        return typeAs(type);
    }
    case kind::NOT:
        if (isInteger(e[0]))
            return typeAs(type_t::intType());
        if (!e[0].empty() && isConstraint(e[0]))
            return typeAs(type_t::constraintType());
        return reject(e, "Invalid operation for type");
    case kind::UNARY_MINUS:
        if (isInteger(e[0]))
            return typeAs(type_t::intType());
        return reject(e, "Invalid operation for type");
    case kind::ASSIGN:
        if (e[0].empty() || e[1].empty() || !areAssignmentCompatible(e[0].getType(), e[1].getType()))
            return reject(e, "Incompatible types");
        if (!isLeftValue(e[0]))
            return reject(e[0], "Left hand side value expected");
        return typeAs(e[0].getType());
    case kind::ADD_ASSIGN:
    case kind::SUBTRACT_ASSIGN:
    case kind::DIVIDE_ASSIGN:
    case kind::REMAINDER_ASSIGN:
    case kind::MULTIPLY_ASSIGN:
    case kind::BIT_AND_ASSIGN:
    case kind::BIT_OR_ASSIGN:
    case kind::BIT_XOR_ASSIGN:
    case kind::SHIFT_LEFT_ASSIGN:
    case kind::SHIFT_RIGHT_ASSIGN:
        if (!isInteger(e[0]) || !isInteger(e[1]))
            return reject(e, "Non-integer types must use regular assignment operator.");
        if (!isLeftValue(e[0]))
            return reject(e[0], "Left hand side value expected");
        return typeAs(e[0].getType());
    case kind::POST_INCREMENT:
    case kind::PRE_INCREMENT:
    case kind::POST_DECREMENT:
    case kind::PRE_DECREMENT:
        if (baseOf(e[0]) != type_t::intType())
            return reject(e, "Argument must be an integer value");
        if (!isLeftValue(e[0]))
            return reject(e[0], "Left hand side value expected");
        return typeAs(type_t::intType());
    case kind::ARRAY_ELEMENT:
        return checkElement(e);
    case kind::INLINE_IF:
        if (!isInteger(e[0]))
            return reject(e, "First argument of inline if must be an integer");
        if (e[1].empty() || e[2].empty() || !areEquivalent(e[1].getType(), e[2].getType()))
            return reject(e, "Incompatible arguments to inline if");
        return typeAs(e[1].getType());
    case kind::COMMA:
        for (int32_t i = 0; i < 2; ++i)
            if (!isInteger(e[i]) && !isClock(e[i]) && !isRecord(e[i]) && !isVoid(e[i]))
                return reject(e, "Arguments must be of integer, clock or record type");
        return typeAs(e[1].getType());
    case kind::CALL:
        if (e.getSize() < 1 || baseOf(e[0]) != type_t::functionType())
            return reject(e.getSize() < 1 ? e : e[0], "A function name was expected here");
        checkFunctionCallArguments(e);
        return true;
    default:
        return true;
    }
}

bool TypeChecker::checkExpression(const expression_t& expression)
{
    if (expression.empty())
        return true;
    bool ok = true;
    for (int32_t i = 0; i < expression.getSize(); ++i)
        ok &= checkExpression(expression[i]);
    if (!ok)
        return false;
    return checkOperation(expression);
}

void TypeChecker::checkSingleExpression(const expression_t& expression)
{
    checkExpression(expression);
}

// Locations, edges, instantiations and calls.

void TypeChecker::visitLocation(location_t& location)
{
    if (location.invariant.empty())
        return;
    enterInvariant(location);
    if (!checkExpression(location.invariant))
        return;
    if (!isInvariant(location.invariant))
        addError(location.invariant, "Invalid invariant expression");
    if (!isSideEffectFree(location.invariant))
        addError(location.invariant, "Invariant must be side effect free");
}

void TypeChecker::visitTransition(transition_t& transition)
{
    enterGuard(transition);
    if (checkExpression(transition.guard)) {
        if (!isGuard(transition.guard))
            addError(transition.guard, "Invalid guard");
        else if (!isSideEffectFree(transition.guard))
            addError(transition.guard, "Guard must be side effect free");
    }

    if (!transition.sync.empty()) {
        enterSynchronisation(transition);
        if (checkExpression(transition.sync)) {
            const expression_t channel = transition.sync[0];
            const bool clockGuard = !transition.guard.empty() && !isInteger(transition.guard);
            if (baseOf(channel) != type_t::channelType()) {
                addError(channel.empty() ? transition.sync : channel, "Channel expected");
            } else if (!isSideEffectFree(transition.sync)) {
                addError(transition.sync, "Synchronisation must be side effect free");
            } else if (channel.getType().hasPrefix(type_t::URGENT) && clockGuard) {
                addError(transition.sync, "Clock guards are not allowed on urgent edges.");
            } else if (channel.getType().hasPrefix(type_t::BROADCAST)
                       && transition.sync.getSyncDirection() == SYNC_RECEIVE && clockGuard) {
                addError(transition.sync, "Clock guards are not allowed on broadcast receivers.");
            }
        }
    }

    enterAssignment(transition);
    const expression_t update = transition.assignment;
    if (checkExpression(update) && !update.empty()) {
        if (!isInteger(update) && !isClock(update) && !isRecord(update) && !isVoid(update))
            addError(update, "Invalid assignment expression");
        // An edge written without update carries the constant 1.
        const bool noUpdate = update.getKind() == kind::CONSTANT && update.getValue() == 1;
        if (!noUpdate && isSideEffectFree(update))
            addWarning(update, "Expression does not have any effect");
    }
}

bool TypeChecker::enterTemplate(template_t& templ)
{
    ContextVisitor::enterTemplate(templ);
    // Compilation sizes the parameters as it sizes variables.
    enterParameters();
    for (int32_t i = 0; !templ.parameters.empty() && i < templ.parameters.getSize(); ++i)
        checkType(templ.parameters[i].getType(), false);
    return true;
}

expression_t TypeChecker::failingBound(Interpreter& interpreter, const type_t& type,
                                       std::map<symbol_t, frame_t>& records)
{
    if (type.empty())
        return expression_t();
    const type_t base = type.getBase();
    if (base == type_t::intType() && hasRange(type)) {
        for (const expression_t& bound : {type.getRange().first, type.getRange().second})
            if (!tryEvaluate(interpreter, bound))
                return bound;
    } else if (base == type_t::arrayType()) {
        if (!tryEvaluate(interpreter, type.getArrayLength()))
            return type.getArrayLength();
        return failingBound(interpreter, type.getSub(), records);
    } else if (base == type_t::recordType() && !type.getFields().empty()) {
        const frame_t fields = type.getFields();
        if (fields.getSize() == 0)
            return expression_t();
        const auto [visited, isNew] = records.emplace(fields[0], fields);
        if (!isNew && visited->second == fields)
            return expression_t();
        for (int32_t i = 0; i < fields.getSize(); ++i) {
            const expression_t bound = failingBound(interpreter, fields[i].getType(), records);
            if (!bound.empty())
                return bound;
        }
    }
    return expression_t();
}

void TypeChecker::checkInstanceTypes(Interpreter& interpreter, const instance_t& instance)
{
    // The types of the template compile with the arguments of the
    // instance: a bound that depends on a parameter must evaluate.
    const template_t& templ = *instance.templ;
    std::vector<type_t> types;
    for (int32_t i = 0; i < templ.parameters.getSize(); ++i)
        types.push_back(templ.parameters[i].getType());
    for (const variable_t& variable : templ.variables)
        types.push_back(variable.symbol.getType());
    for (const function_t& function : templ.functions) {
        const frame_t parameters = function.symbol.empty() || function.symbol.getType().empty()
            ? frame_t()
            : function.symbol.getType().getParameters();
        for (int32_t i = 0; !parameters.empty() && i < parameters.getSize(); ++i)
            types.push_back(parameters[i].getType());
        for (const variable_t& local : function.variables)
            types.push_back(local.symbol.getType());
    }
    std::set<symbol_t> reported;
    // Reports at the argument of the first parameter that `bound` reads.
    auto blame = [&](const expression_t& bound, const char* message) {
        for (int32_t i = 0; i < templ.parameters.getSize(); ++i) {
            const symbol_t parameter = templ.parameters[i];
            const auto binding = instance.arguments.find(parameter);
            if (binding != instance.arguments.end() && dependsOn(bound, {parameter})) {
                if (reported.insert(parameter).second)
                    addError(binding->second, message);
                return;
            }
        }
    };
    for (const type_t& type : types) {
        std::map<symbol_t, frame_t> records;
        const expression_t bound = failingBound(interpreter, type, records);
        // A bound that reads a persistent variable is reported already.
        if (!bound.empty() && !bound.readsAnyOf(persistent_.get()))
            blame(bound, "A type of the template cannot be evaluated with this argument");
    }

    std::vector<expression_t> terms;
    for (const location_t& location : templ.locations)
        collectParameterisedBounds(location.invariant, terms);
    for (const transition_t& transition : templ.transitions)
        collectParameterisedBounds(transition.guard, terms);
    if (terms.empty())
        return;
    RangeAnalyser analyser(std::as_const(interpreter).getValuation());
    for (const expression_t& term : terms) {
        try {
            analyser.getRange(term);
        } catch (const UndefinedRangeException&) {
            blame(term, "Clock bound has no known range with this argument");
        }
    }
}

bool TypeChecker::isComputable(Interpreter& interpreter, const expression_t& argument)
{
    std::vector<int32_t> cells;
    try {
        interpreter.evaluate(argument, cells);
        return true;
    } catch (const InterpreterException&) {
        addError(argument, "Argument cannot be evaluated");
        return false;
    }
}

void TypeChecker::visitInstance(instance_t& instance)
{
    Interpreter interpreter(system_->getConstantValuation());
    interpreter.addValuation(instance.arguments);
    enterInstantiation();
    if (instance.templ == nullptr || instance.templ->parameters.empty())
        return;
    // In parameter order, so that messages come in the order of the text.
    const frame_t& parameters = instance.templ->parameters;
    for (int32_t i = 0; i < parameters.getSize(); ++i) {
        const symbol_t parameter = parameters[i];
        const auto binding = instance.arguments.find(parameter);
        if (binding == instance.arguments.end())
            continue;
        const expression_t argument = binding->second;
        const type_t type = parameter.getType();
        if (type.empty() || !checkExpression(argument))
            continue;
        const bool reference = type.hasPrefix(type_t::REFERENCE);
        const bool constant = type.hasPrefix(type_t::CONSTANT);
        // A constant parameter that is not bound to a variable is bound to
        // the argument's value when compiled: it must have one.
        if (!isSideEffectFree(argument)) {
            addError(argument, "Argument must be side effect free");
        } else if (reference && constant && !argument.readsAnyOf(persistent_.get())) {
            if (isComputable(interpreter, argument))
                checkParameterCompatible(interpreter, type, argument);
        } else if (reference ? !isFixedReference(argument) : argument.readsAnyOf(persistent_.get())) {
            addError(argument, "Incompatible argument");
        } else if (reference || !constant || isComputable(interpreter, argument)) {
            checkParameterCompatible(interpreter, type, argument);
        }
    }
    checkInstanceTypes(interpreter, instance);
}

void TypeChecker::checkFunctionCallArguments(const expression_t& call)
{
    const type_t callee = call[0].getType();
    const frame_t parameters = callee.getParameters();
    const int32_t expected = parameters.empty() ? 0 : parameters.getSize();
    const int32_t given = call.getSize() - 1;
    if (given < expected) {
        addError(call, "Too few arguments");
    } else if (given > expected) {
        for (int32_t i = expected + 1; i < call.getSize(); ++i)
            addError(call[i], "Too many arguments");
    } else {
        for (int32_t i = 0; i < expected; ++i)
            checkParameterCompatible(constants_, parameters[i].getType(), call[i + 1]);
    }
}

void TypeChecker::checkParameterCompatible(Interpreter& interpreter, const type_t& parameter,
                                           const expression_t& argument)
{
    if (parameter.empty() || argument.empty() || argument.getType().empty())
        return;
    const bool reference = parameter.hasPrefix(type_t::REFERENCE);
    const bool constant = parameter.hasPrefix(type_t::CONSTANT);
    bool leftValue = isLeftValue(argument);
    type_t p = parameter;
    type_t t = argument.getType();

    if (reference && !constant && !leftValue) {
        addError(argument, "Reference parameter requires left value argument");
        return;
    }
    if (!reference) {
        if (p.getBase() == type_t::intType() && t.getBase() == type_t::boolType()) {
            const position_t at = argument.getPosition();
            t = type_t::makeInteger(expression_t::makeConstant(at, 0), expression_t::makeConstant(at, 1));
            leftValue = false;
        } else if (p.getBase() == type_t::boolType() && t.getBase() == type_t::intType()) {
            t = type_t::boolType();
            leftValue = false;
        }
    }
    while (p.getBase() == type_t::arrayType()) {
        if (t.empty() || t.getBase() != type_t::arrayType()) {
            addError(argument, "Incompatible argument to array parameter");
            return;
        }
        const std::optional<int32_t> ps = tryEvaluate(interpreter, p.getArrayLength());
        const std::optional<int32_t> ts = ps ? tryEvaluate(interpreter, t.getArrayLength()) : std::nullopt;
        if (ps && ts && *ps != *ts)
            addError(argument, "Parameter array size does not match argument array size");
        p = p.getSub();
        t = t.getSub();
        if (p.empty() || t.empty())
            return;
    }
    if (t.getBase() != p.getBase()) {
        addError(argument, "Incompatible argument");
        return;
    }

    const type_t base = p.getBase();
    if (base == type_t::channelType()) {
        if (channelRank(t) < channelRank(p))
            addError(argument, "Incompatible channel type");
    } else if (base == type_t::recordType()) {
        if (t.getFields() != p.getFields())
            addError(argument, "Argument has incompatible type");
    } else if (base == type_t::intType() && hasRange(p)) {
        try {
            const range_t formal = interpreter.evaluateRange(p.getRange());
            if (!leftValue) {
                std::vector<int32_t> cells;
                interpreter.evaluate(argument, cells);
                range_t actual;
                for (int32_t cell : cells)
                    actual = actual.join(range_t(cell));
                if (!formal.contains(actual))
                    addError(argument, "Range of argument is outside of the range of the formal parameter");
                return;
            }
            const range_t actual = interpreter.evaluateRange(t.getRange());
            if (reference && !constant && actual != formal) {
                addError(argument, "Range of argument does not match range of formal parameter");
                return;
            }
            if (reference && constant && !formal.contains(actual)) {
                addError(argument, "Range of argument is outside of the range of the formal parameter");
                return;
            }
            if (actual.intersect(formal).isEmpty())
                addError(argument, "Range of argument is outside of the range of the formal parameter");
        } catch (const InterpreterException&) {
            if (reference && !sameRangeExpressions(p, t))
                addError(argument, "Range of argument does not match range of formal parameter");
        }
    }
}

// Functions and statements.

void TypeChecker::visitFunction(function_t& function)
{
    enterDeclaration();
    locals_.clear();
    for (variable_t& local : function.variables)
        locals_[local.symbol] = &local;
    if (function.body != nullptr)
        function.body->accept(this);
    locals_.clear();
}

bool TypeChecker::isLocalType(const type_t& type, std::map<symbol_t, frame_t>& records)
{
    if (type.empty() || type.hasPrefix(type_t::REFERENCE))
        return true;
    const type_t element = stripArrays(type);
    if (element.empty())
        return true;
    const type_t base = element.getBase();
    if (base == type_t::recordType()) {
        const frame_t fields = element.getFields();
        if (fields.empty() || fields.getSize() == 0)
            return true;
        // A record type met before was fit, or the search has ended.
        const auto [visited, isNew] = records.emplace(fields[0], fields);
        if (!isNew && visited->second == fields)
            return true;
        for (int32_t i = 0; i < fields.getSize(); ++i)
            if (!isLocalType(fields[i].getType(), records))
                return false;
        return true;
    }
    return base != type_t::channelType() && base != type_t::clockType();
}

void TypeChecker::checkStatementExpression(const expression_t& expression)
{
    if (!expression.empty() && !isInteger(expression) && !isClock(expression)
        && !isRecord(expression) && !isVoid(expression))
        addError(expression, "Invalid expression in function");
}

void TypeChecker::checkConditionExpression(const expression_t& expression)
{
    if (!expression.empty() && !isInteger(expression))
        addError(expression, "Boolean expected here");
}

int TypeChecker::visitEmptyStatement(EmptyStatement*)
{
    return 0;
}

int TypeChecker::visitExprStatement(ExprStatement* statement)
{
    if (checkExpression(statement->expr))
        checkStatementExpression(statement->expr);
    return 0;
}

int TypeChecker::visitForStatement(ForStatement* statement)
{
    if (checkExpression(statement->init))
        checkStatementExpression(statement->init);
    if (checkExpression(statement->cond))
        checkConditionExpression(statement->cond);
    if (checkExpression(statement->step))
        checkStatementExpression(statement->step);
    if (statement->stat != nullptr)
        statement->stat->accept(this);
    return 0;
}

int TypeChecker::visitWhileStatement(WhileStatement* statement)
{
    if (checkExpression(statement->cond))
        checkConditionExpression(statement->cond);
    if (statement->stat != nullptr)
        statement->stat->accept(this);
    return 0;
}

int TypeChecker::visitDoWhileStatement(DoWhileStatement* statement)
{
    if (checkExpression(statement->cond))
        checkConditionExpression(statement->cond);
    if (statement->stat != nullptr)
        statement->stat->accept(this);
    return 0;
}

void TypeChecker::checkBlockDeclarations(BlockStatement* block)
{
    if (block->frame.empty())
        return;
    for (int32_t i = 0; i < block->frame.getSize(); ++i) {
        const symbol_t symbol = block->frame[i];
        checkType(symbol.getType(), false);
        // Compilation keeps the locals of functions as integer cells: a
        // channel held by value has no place there.
        std::map<symbol_t, frame_t> records;
        if (!isLocalType(symbol.getType(), records))
            addError(expression_t(), "Channel declarations are not allowed inside functions");
        const auto local = locals_.find(symbol);
        if (local == locals_.end())
            continue;
        variable_t& variable = *local->second;
        const type_t type = symbol.getType();
        checkSize(type);
        if (variable.initialiser.empty())
            continue;
        checkExpression(variable.initialiser);
        try {
            variable.initialiser = checkInitialiser(type, variable.initialiser);
        } catch (const InitialiserException& fault) {
            addError(fault.getExpression(), fault.what());
        }
    }
}

int TypeChecker::visitBlockStatement(BlockStatement* statement)
{
    checkBlockDeclarations(statement);
    checkStatements(statement);
    return 0;
}

void TypeChecker::checkStatements(BlockStatement* block)
{
    for (Statement* inner : *block)
        if (inner != nullptr)
            inner->accept(this);
}

// The body of a switch, case or default shares the enclosing scope, whose
// declarations are checked already: only its statements are visited.

int TypeChecker::visitSwitchStatement(SwitchStatement* statement)
{
    checkExpression(statement->expr);
    // Compilation has no code for switch statements.
    addError(statement->expr, "Switch statements are not supported");
    checkStatements(statement);
    return 0;
}

int TypeChecker::visitCaseStatement(CaseStatement* statement)
{
    checkExpression(statement->expr);
    checkStatements(statement);
    return 0;
}

int TypeChecker::visitDefaultStatement(DefaultStatement* statement)
{
    checkStatements(statement);
    return 0;
}

int TypeChecker::visitIfStatement(IfStatement* statement)
{
    if (checkExpression(statement->cond))
        checkConditionExpression(statement->cond);
    if (statement->trueCase != nullptr)
        statement->trueCase->accept(this);
    if (statement->falseCase != nullptr)
        statement->falseCase->accept(this);
    return 0;
}

int TypeChecker::visitBreakStatement(BreakStatement*)
{
    // Compilation has no code for break and continue.
    addError(expression_t(), "Break statements are not supported");
    return 0;
}

int TypeChecker::visitContinueStatement(ContinueStatement*)
{
    addError(expression_t(), "Continue statements are not supported");
    return 0;
}

int TypeChecker::visitReturnStatement(ReturnStatement* statement)
{
    checkExpression(statement->value);
    return 0;
}

// Properties.

void TypeChecker::checkProperty(const expression_t& property)
{
    clearContext();
    if (!checkExpression(property))
        return;
    if (!isSideEffectFree(property))
        addError(property, "Property must be side effect free");
    const bool constraint = !property.empty() && property.getKind() == kind::LEADS_TO
        ? isConstraint(property[0]) && isConstraint(property[1])
        : isConstraint(property);
    if (!constraint)
        addError(property, "Property must be a constraint");
}

} // namespace VEKT
