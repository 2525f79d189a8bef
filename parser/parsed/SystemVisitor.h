#ifndef PARSER_SYSTEM_VISITOR_H
#define PARSER_SYSTEM_VISITOR_H

namespace VEKT {

class TimedAutomataSystem;
struct variable_t;
struct template_t;
struct location_t;
struct transition_t;
struct instance_t;
struct process_t;
struct function_t;

// Walks a parsed model; TimedAutomataSystem::accept fixes the order. Every
// default does nothing; enterTemplate answers true (visit the template).
class SystemVisitor {
public:
    virtual ~SystemVisitor() = default;

    virtual void enterSystem(TimedAutomataSystem* system);
    virtual void leaveSystem(TimedAutomataSystem* system);
    virtual void visitVariable(variable_t& variable);
    // Answering false skips the template's contents and its leaveTemplate.
    virtual bool enterTemplate(template_t& templ);
    virtual void leaveTemplate(template_t& templ);
    virtual void visitLocation(location_t& location);
    virtual void visitTransition(transition_t& transition);
    virtual void visitInstance(instance_t& instance);
    virtual void visitProcess(process_t& process);
    virtual void visitFunction(function_t& function);
};

} // namespace VEKT

#endif
