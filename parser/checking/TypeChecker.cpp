/*
 * Checks a parsed model's declarations and types, records each finding in the error collector, and
 * rewrites the model as it goes. The constructor collects the persistent variables and the
 * parameters of every template. Visiting each variable checks its type and initialiser, replaces
 * array and record initialisers with lists in declaration order, and binds each constant in the
 * system valuation, in constants_ and in ranges_, so later sizes and bounds evaluate against it.
 * Answers on whether a constant depends on a template parameter are cached in parameterDependent_,
 * and record cell counts are cached in countedRecords_. leaveSystem ends the pass with the
 * progress measures and the clock count.
 */
#include "parser/checking/TypeChecker.h"

#include "parser/checking/InitialiserException.h"
#include "parser/checking/TypeCheckerQueries.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The type checker: the system as a whole, declarations and initialisers.
// Expressions are in TypeCheckerExpressions.cpp; templates, instances,
// functions and properties in TypeCheckerTemplates.cpp.

namespace VEKT {

using namespace type_checking;

namespace {

// The name an element of a list initialiser was written with, or "".
std::string elementName(const expression_t& list, int32_t index)
{
    const type_t type = list.getType();
    // Names exist only when the list was typed as a record whose frame has one entry per element;
    // any other list, or a frame of a different size, answers "" for every index.
    if (type.empty() || type.getBase() != type_t::recordType())
        return "";
    const frame_t names = type.getFrame();
    if (names.empty() || names.getSize() != list.getSize())
        return "";
    return names[index].getName();
}

// Shared by checkBound for sizes and range bounds that are valid constant expressions but do not
// evaluate.
const char* const cannotEvaluate = "Constant expression cannot be evaluated";

} // namespace

TypeChecker::TypeChecker(TimedAutomataSystem* system, ErrorCollector* errors)
    : ContextVisitor(errors), system_(system), constants_(system->getConstantValuation()),
      ranges_(system->getConstantValuation())
{
    // Must run before any expression is checked: checkIntegerConstant and checkVariableInitialiser
    // test what an expression reads against persistent_.get().
    system_->accept(persistent_);
    // Parameters of all templates are gathered at once, so dependsOnTemplateParameter recognises a
    // parameter of any template wherever an expression reads it.
    for (const template_t& templ : system_->getTemplates()) {
        if (templ.parameters.empty())
            continue;
        for (int32_t i = 0; i < templ.parameters.getSize(); ++i)
            templateParameters_.insert(templ.parameters[i]);
    }
    checkExpression(system_->getBeforeUpdate());
    checkExpression(system_->getAfterUpdate());
}

int64_t TypeChecker::countClocks(Interpreter& interpreter, const type_t& type)
{
    const type_t base = baseOf(type);
    if (base == type_t::clockType())
        return 1;
    if (base == type_t::arrayType()) {
        // The element's clocks are counted first; when it holds none, the array length is never
        // evaluated.
        const int64_t element = countClocks(interpreter, type.getSub());
        if (element == 0)
            return 0;
        const std::optional<int32_t> size = tryEvaluate(interpreter, type.getArrayLength());
        // Example: a size of 100 over elements of 3 clocks gives 300, capped to 256, which is
        // enough to exceed maxZoneDimension and keeps nested products small; a size that does not
        // evaluate, or is at most 0, counts as no clocks.
        return size && *size > 0 ? std::min(int64_t(*size) * element, maxZoneDimension + 1) : 0;
    }
    // Records cannot hold clocks.
    return 0;
}

void TypeChecker::checkProgressMeasure(const progress_t& progress)
{
    for (const expression_t& expression : {progress.guard, progress.measure}) {
        // An empty guard or measure is skipped, and so is one checkExpression rejected, because
        // that fault is already reported.
        if (expression.empty() || !checkExpression(expression))
            continue;
        if (!isInteger(expression))
            addError(expression, "Progress measure must be an integer expression");
        else if (!isSideEffectFree(expression))
            addError(expression, "Progress measure must be side effect free");
    }
}

void TypeChecker::leaveSystem(TimedAutomataSystem* system)
{
    // Sets the context the progress errors are reported under.
    enterSystemLine();
    for (const progress_t& progress : system->getGlobals().progress)
        checkProgressMeasure(progress);

    // Global sizes evaluate with the constants alone.
    int64_t clocks = 0;
    for (const variable_t& variable : system->getGlobals().variables)
        clocks += countClocks(constants_, variable.symbol.getType());
    for (const process_t& process : system->getProcesses()) {
        // Once the count is past the limit the verdict cannot change, so counting stops; it also
        // stops at the first process without a template.
        if (clocks > maxZoneDimension || process.templ == nullptr)
            break;
        // A fresh interpreter per process binds that process's arguments, so sizes given by
        // template parameters evaluate to this process's values.
        Interpreter interpreter(system->getConstantValuation());
        interpreter.addValuation(process.arguments);
        for (const variable_t& variable : process.templ->variables)
            clocks += countClocks(interpreter, variable.symbol.getType());
    }
    if (clocks > maxZoneDimension) {
        // The error has no place in the text: the context is cleared and the empty expression is
        // used.
        clearContext();
        addError(expression_t(), "Too many clocks: a zone holds at most 255, the reference clock included");
    }
}
// Declarations and initialisers.

void TypeChecker::visitVariable(variable_t& variable)
{
    checkVariableDeclaration(variable);
    const type_t type = variable.symbol.getType();
    // Only constants are bound; the initialiser bound is the normalised one
    // checkVariableDeclaration left in variable.initialiser.
    if (!type.empty() && type.hasPrefix(type_t::CONSTANT)) {
        system_->getConstantValuation()[variable.symbol] = variable.initialiser;
        constants_.bind(variable.symbol, variable.initialiser);
        ranges_.bind(variable.symbol, variable.initialiser);
        // The constant already had a cached answer, so answers for other constants that were
        // derived through it may no longer hold, and the whole cache is dropped.
        if (parameterDependent_.count(variable.symbol) != 0)
            parameterDependent_.clear();
    }
}

void TypeChecker::checkVariableDeclaration(variable_t& variable)
{
    // The type is checked before the initialiser because checkInitialiser evaluates the sizes and
    // ranges of that type.
    enterDeclaration();
    checkType(variable.symbol.getType(), false);
    checkVariableInitialiser(variable);
}

bool TypeChecker::dependsOn(const expression_t& expression, const std::set<symbol_t>& parameters) const
{
    // Walks the tree and the bindings of the constants it reads, each
    // binding once.
    const valuation_t& valuation = constants_.getValuation();
    // Each binding is walked once, so a binding shared by many constants is not walked again and
    // cyclic bindings end.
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
            // Example: reading N, bound to P + 1 with P in `parameters`, pushes N's binding, and
            // meeting P answers true.
            if (parameters.count(symbol) != 0)
                return true;
            const auto binding = valuation.find(symbol);
            // Only identifiers with a binding are followed; any other identifier ends its branch.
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
    // Maps each followed constant to the constant whose binding led to it, or to the empty symbol
    // when the checked expression read it directly.
    std::map<symbol_t, symbol_t> followedFrom;
    std::vector<std::pair<expression_t, symbol_t>> pending{{expression, symbol_t()}};
    while (!pending.empty()) {
        // `owner` is the constant whose binding holds `next`.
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
        // A cached true counts as finding a parameter directly.
        const bool found = templateParameters_.count(symbol) != 0
            || (known != parameterDependent_.end() && known->second);
        if (!found) {
            const auto binding = valuation.find(symbol);
            // A constant cached as false is not followed, and neither is one already followed in
            // this walk.
            if (known == parameterDependent_.end() && binding != valuation.end()
                && followedFrom.emplace(symbol, owner).second)
                pending.emplace_back(binding->second, symbol);
            continue;
        }
        // Example: the expression reads A, A is bound to B + 1, B is bound to P. Then followedFrom
        // holds B from A and A from the empty symbol, so finding P with owner B marks B and then A
        // as true.
        for (symbol_t chain = owner; !chain.empty(); chain = followedFrom.at(chain))
            parameterDependent_[chain] = true;
        return true;
    }
    // No parameter was found in any branch, so every constant followed depends on none.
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
    // Reading a persistent variable makes the bound depend on state, so it is not a constant.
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
    // Record types are skipped only when repeated within one declared type; each declaration
    // checks them again.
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
        // Both bounds are checked even when the first fails, so both faults are reported.
        const bool lowerConstant = checkIntegerConstant(lower);
        const bool upperConstant = checkIntegerConstant(upper);
        const std::optional<int32_t> l = tryEvaluate(constants_, lower);
        const std::optional<int32_t> u = tryEvaluate(constants_, upper);
        // Example: int[5,3] evaluates both bounds and reports each of them.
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
        // Example: a size evaluating to 0 gives "Invalid array size"; one that does not evaluate
        // goes to checkBound outside records.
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
        // Only the first array met fills `size`, so a report points at the outermost size.
        if (size.empty())
            size = type.getArrayLength();
        const std::optional<int32_t> n = tryEvaluate(constants_, type.getArrayLength());
        // A size that does not evaluate, or is below 1, counts as 1 so that it neither hides nor
        // zeroes the other factors.
        const int64_t count = n && *n > 1 ? *n : 1;
        // Example: int a[1000][1000] gives 1000000, capped at maxCells + 1 so nested products do
        // not overflow.
        return std::min(count * countCells(type.getSub(), size), Interpreter::maxCells + 1);
    }
    if (base == type_t::recordType()) {
        const frame_t fields = type.getFields();
        if (fields.empty() || fields.getSize() == 0)
            return 0;
        // Unlike checkedRecords_, this cache lasts across declarations.
        const auto counted = countedRecords_.find(fields[0]);
        if (counted != countedRecords_.end() && counted->second.fields == fields) {
            if (size.empty())
                size = counted->second.size;
            return counted->second.cells;
        }
        expression_t firstSize;
        int64_t cells = 0;
        // Summing stops once past the limit, since more fields cannot change the verdict.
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
    // `size` is where the error is reported; a type without arrays leaves it empty.
    if (countCells(type, size) > Interpreter::maxCells)
        addError(size, "Variable is too large");
}

void TypeChecker::checkVariableInitialiser(variable_t& variable)
{
    const type_t type = variable.symbol.getType();
    // The size is checked even when there is no initialiser.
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
            // The normalised list replaces the initialiser, and this is what visitVariable later
            // binds for a constant; after an InitialiserException the original stays.
            variable.initialiser = checkInitialiser(type, initialiser);
            checkComputable(variable.initialiser);
        } catch (const InitialiserException& fault) {
            addError(fault.getExpression(), fault.what());
        }
        // Parts that depend on a template parameter are checked with each
        // instance's arguments.
        std::vector<expression_t> outOfRange;
        // Runs even after an InitialiserException, and then checks the original initialiser.
        collectConstantsOutOfRange(constants_, type, variable.initialiser, outOfRange);
        for (const expression_t& part : outOfRange)
            addError(part, constantOutOfRange);
    }
}

void TypeChecker::collectConstantsOutOfRange(Interpreter& interpreter, const type_t& type,
                                             const expression_t& initialiser, std::vector<expression_t>& out)
{
    if (type.empty() || initialiser.empty())
        return;
    const type_t base = type.getBase();
    if (base == type_t::arrayType()) {
        // An array initialiser that is not a list yields nothing here; checkInitialiser reports
        // it.
        if (initialiser.getKind() == kind::LIST)
            for (int32_t i = 0; i < initialiser.getSize(); ++i)
                collectConstantsOutOfRange(interpreter, type.getSub(), initialiser[i], out);
        return;
    }
    if (base != type_t::intType() || !type.hasPrefix(type_t::CONSTANT))
        return;
    const std::optional<int32_t> value = tryEvaluate(interpreter, initialiser);
    // Example: 1073741824 is appended, while -1073741823 is not.
    if (value && (*value > maxConstant || *value < -maxConstant))
        out.push_back(initialiser);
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
        // The cells are discarded; only whether evaluation throws matters.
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
        // Excess elements are caught before any element is checked.
        if (initialiser.getSize() > *size)
            throw InitialiserException(initialiser, "Excess elements in array initialiser");
        std::vector<expression_t> elements;
        for (int32_t i = 0; i < initialiser.getSize(); ++i) {
            // An element written with a name has no place in an array initialiser.
            if (!elementName(initialiser, i).empty())
                throw InitialiserException(initialiser[i], "Unknown field specified in initialiser");
            elements.push_back(checkInitialiser(type.getSub(), initialiser[i]));
        }
        // Faults inside the elements are thrown before a short list is; example: int a[3] = {1, 2}
        // gives "Missing fields in initialiser".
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
                // A range that does not evaluate is reported by checkType, so its failure is
                // swallowed and the range test skipped.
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
        // An expression already of this record type, such as another variable of the same struct,
        // is taken as it is.
        if (!given.empty() && given.getBase() == type_t::recordType() && given.getFields() == fields)
            return initialiser;
        if (initialiser.getKind() != kind::LIST)
            throw InitialiserException(initialiser, "Invalid initialiser for struct");
        const int32_t count = fields.empty() ? 0 : fields.getSize();
        std::vector<expression_t> placed(static_cast<size_t>(count));
        int32_t field = 0;
        // Placement is positional, but a named element moves the position to its field. Example:
        // with fields a, b, c, {b: 1, 2} places 1 in b and 2 in c, leaves a empty and ends in
        // "Incomplete initialiser".
        for (int32_t k = 0; k < initialiser.getSize(); ++k, ++field) {
            const std::string name = elementName(initialiser, k);
            if (!name.empty()) {
                field = fields.empty() ? -1 : fields.indexOf(name);
                if (field == -1) {
                    addError(initialiser[k], "Unknown field");
                    // Unknown and excess elements are reported directly and end the loop; the
                    // fields left empty then make the throw below.
                    break;
                }
            }
            if (field >= count) {
                addError(initialiser[k], "Excess elements in intialiser");
                break;
            }
            // A duplicate is reported and the loop goes on, keeping the first value.
            if (placed[static_cast<size_t>(field)].empty())
                placed[static_cast<size_t>(field)] = checkInitialiser(fields[field].getType(), initialiser[k]);
            else
                addError(initialiser[k], "Multiple initialisers for field");
        }
        for (const expression_t& value : placed)
            if (value.empty())
                throw InitialiserException(initialiser, "Incomplete initialiser");
        // The list holds the values in declaration order, whatever order they were written in.
        return expression_t::makeList(initialiser.getPosition(), kind::LIST, placed, type);
    }
    return initialiser;
}

} // namespace VEKT
