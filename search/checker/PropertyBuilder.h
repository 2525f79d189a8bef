#ifndef SEARCH_CHECKER_PROPERTY_BUILDER_H
#define SEARCH_CHECKER_PROPERTY_BUILDER_H

#include "base/Handle.h"
#include "base/Object.h"
#include "model/compile/CommonBuilder.h"
#include "model/property/TCTLExpression.h"
#include "parser/reading/ErrorCollector.h"
#include "parser/building/ExpressionBuilder.h"
#include "parser/checking/TypeChecker.h"
#include "parser/parsed/expression.h"
#include "search/checker/PropertyType.h"

#include <cstdio>
#include <list>

// One parsed property.
struct PropertyRecord {
    // The line of the property in the parsed text.
    int line;
    // The number of records before it.
    int index;
    PropertyType type;
    // For leads-to a LEADS_TO node with p and q as sub-expressions 0 and 1.
    VEKT::expression_t expression;
    // For leads-to an OrExpr of p and q, each compiled on its own.
    TCTLExpressionHandle compiled;
};

// Parses properties of the query language for a compiled model: each
// property is type-checked against the builder's parsed model and compiled
// through it (a conjunction or disjunction with a deadlock term becomes
// one of mendDeadlockConjunctions). Records are made in text order until
// the first error; parsing goes on after it and records further errors,
// but makes no further record. The builder registers the deadlock
// predicate (registerDeadlockProperty); evaluating it needs the diagram
// library (see DeadlockExpr.h).
class PropertyBuilder : public VEKT::ExpressionBuilder, public base::Object {
public:
    using Records = std::list<PropertyRecord>;

    // builder must have built its System. Registers the deadlock predicate.
    explicit PropertyBuilder(base::Handle<CommonBuilder> builder);

    // clear, then parses the text (one property per line).
    void parse(const char* text);
    // clear, then parses the file from its current position; it stays open.
    void parseFile(FILE* file);
    // Drops the records and the errors; the quit flag stays.
    void clear();

    const Records& getProperties() const { return properties_; }
    Records::const_iterator begin() const { return properties_.begin(); }
    Records::const_iterator end() const { return properties_.end(); }
    bool hasQuit() const { return quit_; }
    VEKT::ErrorCollector& getErrorCollector() { return errors_; }
    // Whether an error (not a warning) was recorded.
    bool hasErrors() const { return errors_.hasErrors(); }

    void addQuit() override;
    // Called by the grammar with the property on the fragment stack (for
    // leads-to p below q). Kinds other than the four quantifiers and
    // leads-to throw Bug "Invalid property type"; compilation failures
    // pass (the fragments are popped in every case).
    void addProperty(int kind, int line) override;
    bool buildsProperties() override { return true; }

private:
    void record(int line, PropertyType type, const VEKT::expression_t& expression, TCTLExpressionHandle compiled);

    bool quit_ = false;
    Records properties_;
    base::Handle<CommonBuilder> builder_;
    VEKT::ErrorCollector errors_;
    VEKT::TypeChecker checker_;
};

#endif
