#ifndef PARSER_CONTEXT_VISITOR_H
#define PARSER_CONTEXT_VISITOR_H

#include "parser/reading/ErrorCollector.h"
#include "parser/parsed/SystemVisitor.h"
#include "parser/parsed/expression.h"

#include <cstdint>
#include <string>

namespace VEKT {

// A system visitor that knows the XPath of the model element under
// examination and reports errors and warnings there, at an expression's
// position. The path is rebuilt from the template, location and edge
// numbers of the parsed model (1-based in the path). Destroying the
// visitor detaches it from the collector.
class ContextVisitor : public SystemVisitor, public XPath {
public:
    // `errors` is not owned and may be null: nothing is reported then.
    explicit ContextVisitor(ErrorCollector* errors);

    bool enterTemplate(template_t& templ) override;
    void leaveTemplate(template_t& templ) override;

    // The current path.
    std::string get() const override;

    // Makes `templ` the current template (null: none) as entering and
    // leaving it do, for the setters below; the path stays as it is.
    void setTemplate(const template_t* templ);

    // Each setter replaces the whole path.
    void clearContext();
    // The global declarations, or the current template's.
    void enterDeclaration();
    void enterParameters();
    void enterInvariant(const location_t& location);
    void enterGuard(const transition_t& transition);
    void enterSynchronisation(const transition_t& transition);
    void enterAssignment(const transition_t& transition);
    void enterInstantiation();
    void enterSystemLine();

    // Records the message, a literal of the program, at the expression's
    // position (unknown for an empty expression) and the current path.
    void addError(const expression_t& expression, const char* message);
    void addWarning(const expression_t& expression, const char* message);

private:
    std::string templatePath() const;
    std::string transitionPath(const transition_t& transition, const char* kind) const;
    void prepare(const expression_t& expression);

    int32_t templateNumber_ = -1;
    std::string path_;
    ErrorCollector* errors_;
};

} // namespace VEKT

#endif
