/*
 * Tracks the template under examination and builds the XPath of the model element being checked,
 * for error messages. Entering or leaving a template sets the template number. Each enter method
 * replaces the whole path from that number and the location or edge number, with the 0-based
 * numbers shifted to 1-based. addError and addWarning point the collector at this visitor as the
 * source of the path and at the expression's position before recording.
 */
#include "parser/checking/ContextVisitor.h"

#include "parser/parsed/TimedAutomataSystem.h"

namespace VEKT {

ContextVisitor::ContextVisitor(ErrorCollector* errors) : errors_(errors)
{
}

bool ContextVisitor::enterTemplate(template_t& templ)
{
    setTemplate(&templ);
    return true;
}

void ContextVisitor::leaveTemplate(template_t&)
{
    setTemplate(nullptr);
}

void ContextVisitor::setTemplate(const template_t* templ)
{
    templateNumber_ = templ ? templ->number : -1;
}

std::string ContextVisitor::get() const
{
    return path_;
}

std::string ContextVisitor::templatePath() const
{
    // Widened before adding 1 so that the maximum number cannot overflow; template 0 gives
    // "/nta/template[1]".
    return "/nta/template[" + std::to_string(static_cast<int64_t>(templateNumber_) + 1) + "]";
}

std::string ContextVisitor::transitionPath(const transition_t& transition, const char* kind) const
{
    return templatePath() + "/transition[" + std::to_string(static_cast<int64_t>(transition.number) + 1)
        + "]/label[@kind=\"" + kind + "\"]";
}

void ContextVisitor::clearContext()
{
    path_.clear();
}

void ContextVisitor::enterDeclaration()
{
    // -1 means no template, so global declarations get their own path.
    path_ = templateNumber_ == -1 ? std::string("/nta/declaration") : templatePath() + "/declaration";
}

void ContextVisitor::enterParameters()
{
    path_ = templatePath() + "/parameter";
}

void ContextVisitor::enterInvariant(const location_t& location)
{
    path_ = templatePath() + "/location[" + std::to_string(static_cast<int64_t>(location.number) + 1)
        + "]/label[@kind=\"invariant\"]";
}

void ContextVisitor::enterGuard(const transition_t& transition)
{
    path_ = transitionPath(transition, "guard");
}

void ContextVisitor::enterSynchronisation(const transition_t& transition)
{
    path_ = transitionPath(transition, "synchronisation");
}

void ContextVisitor::enterAssignment(const transition_t& transition)
{
    path_ = transitionPath(transition, "assignment");
}

void ContextVisitor::enterInstantiation()
{
    path_ = "/nta/instantiation";
}

void ContextVisitor::enterSystemLine()
{
    path_ = "/nta/system";
}

void ContextVisitor::prepare(const expression_t& expression)
{
    // The collector reads the path back through this visitor's get.
    errors_->setPath(this);
    if (!expression.empty())
        errors_->setPosition(expression.getPosition());
}

void ContextVisitor::addError(const expression_t& expression, const char* message)
{
    if (errors_ == nullptr)
        return;
    prepare(expression);
    // The message goes through "%s", so a `%` in it is printed as it stands.
    errors_->addError("%s", message);
}

void ContextVisitor::addWarning(const expression_t& expression, const char* message)
{
    if (errors_ == nullptr)
        return;
    prepare(expression);
    errors_->addWarning("%s", message);
}

} // namespace VEKT
