/*
 * Gives every hook an empty default, so a visitor overrides only the elements it cares about.
 */
#include "parser/parsed/SystemVisitor.h"

namespace VEKT {

void SystemVisitor::enterSystem(TimedAutomataSystem*) {}
void SystemVisitor::leaveSystem(TimedAutomataSystem*) {}
void SystemVisitor::visitVariable(variable_t&) {}
// True makes the default walk descend into every template.
bool SystemVisitor::enterTemplate(template_t&)
{
    return true;
}
void SystemVisitor::leaveTemplate(template_t&) {}
void SystemVisitor::visitLocation(location_t&) {}
void SystemVisitor::visitTransition(transition_t&) {}
void SystemVisitor::visitInstance(instance_t&) {}
void SystemVisitor::visitProcess(process_t&) {}
void SystemVisitor::visitFunction(function_t&) {}

} // namespace VEKT
