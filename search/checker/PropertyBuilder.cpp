/*
 * Parses query text against a compiled model and keeps one PropertyRecord per accepted property.
 * The grammar calls addProperty with the property's expressions on the fragment stack. There each
 * expression is type-checked, compiled through the CommonBuilder and recorded in text order. parse
 * and parseFile clear the previous records and errors first.
 */
#include "search/checker/PropertyBuilder.h"

#include "base/Exceptions.h"
#include "model/property/TCTLExpressions.h"
#include "parser/reading/TextParser.h"
#include "parser/parsed/expression_kinds.h"
#include "parser/parsed/type.h"
#include "search/checker/DeadlockExpr.h"

#include <utility>

namespace {

// Pops count fragments when it goes out of scope.
class FragmentPopper {
public:
    FragmentPopper(VEKT::FragmentStack& fragments, int count) : fragments_(fragments), count_(count) {}
    // Popping in the destructor also covers early returns and exceptions.
    ~FragmentPopper() { fragments_.pop(count_); }
    FragmentPopper(const FragmentPopper&) = delete;
    FragmentPopper& operator=(const FragmentPopper&) = delete;

private:
    VEKT::FragmentStack& fragments_;
    int count_;
};

} // namespace

// errors_ is declared before checker_, so it exists when the type checker is given its address.
PropertyBuilder::PropertyBuilder(base::Handle<CommonBuilder> builder)
    : VEKT::ExpressionBuilder(builder->getTimedAutomataSystem()),
      builder_(std::move(builder)),
      checker_(builder_->getTimedAutomataSystem(), &errors_)
{
    registerDeadlockProperty();
}

void PropertyBuilder::parse(const char* text)
{
    clear();
    VEKT::parsePropertyBuffer(text, this, &errors_);
}

void PropertyBuilder::parseFile(FILE* file)
{
    clear();
    VEKT::parsePropertyFile(file, this, &errors_);
}

void PropertyBuilder::clear()
{
    properties_.clear();
    errors_.clear();
}

void PropertyBuilder::addQuit() { quit_ = true; }

void PropertyBuilder::record(int line, PropertyType type, const VEKT::expression_t& expression,
                             TCTLExpressionHandle compiled)
{
    // The index equals the number of records already kept, so the first record gets 0.
    properties_.push_back({line, int(properties_.size()), type, expression, std::move(compiled)});
}

void PropertyBuilder::addProperty(int kind, int line)
{
    const bool leadsTo = kind == VEKT::kind::LEADS_TO;
    // Made before the size check so that the fragments are popped on every path out, including
    // early returns and throws.
    FragmentPopper popper(fragments, leadsTo ? 2 : 1);
    if (fragments.size() < (leadsTo ? 2 : 1))
        return;
    // fragments[0] is the top, q for leads-to, and fragments[1] is p below it.
    if (leadsTo)
        checker_.checkProperty(fragments[1]);
    checker_.checkProperty(fragments[0]);
    // Errors from earlier properties count too, so no record is made after the first error.
    if (errors_.hasErrors())
        return;

    const VEKT::expression_t& top = fragments[0];
    switch (kind) {
    case VEKT::kind::EXISTS_EVENTUALLY:
        record(line, EF, top, mendDeadlockConjunctions(builder_->compileProperty(top)));
        break;
    case VEKT::kind::EXISTS_GLOBALLY:
        record(line, EG, top, mendDeadlockConjunctions(builder_->compileProperty(top)));
        break;
    case VEKT::kind::ALWAYS_EVENTUALLY:
        record(line, AF, top, mendDeadlockConjunctions(builder_->compileProperty(top)));
        break;
    case VEKT::kind::ALWAYS_GLOBALLY:
        record(line, AG, top, mendDeadlockConjunctions(builder_->compileProperty(top)));
        break;
    case VEKT::kind::LEADS_TO: {
        const VEKT::expression_t& p = fragments[1];
        // The record keeps a LEADS_TO node of p and q.
        VEKT::expression_t property =
            VEKT::expression_t::makeBinary(position, VEKT::kind::LEADS_TO, p, top, VEKT::type_t::unknownType());
        TCTLExpressionHandle left = mendDeadlockConjunctions(builder_->compileProperty(p));
        TCTLExpressionHandle right = mendDeadlockConjunctions(builder_->compileProperty(top));
        record(line, LEADSTO, property, new OrExpr(left, right));
        break;
    }
    default:
        throw Bug("Invalid property type");
    }
}
