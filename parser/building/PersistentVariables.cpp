/*
 * Builds the set of persistent variables as the system visitor walks the declarations: variables
 * as each is visited, and template parameters after each template is left.
 */
#include "parser/building/PersistentVariables.h"

#include "parser/parsed/TimedAutomataSystem.h"

namespace VEKT {

void PersistentVariables::visitVariable(variable_t& variable)
{
    const type_t type = variable.symbol.getType();
    if (type.empty() || !type.hasPrefix(type_t::CONSTANT))
        variables_.insert(variable.symbol);
}

void PersistentVariables::leaveTemplate(template_t& templ)
{
    if (templ.parameters.empty())
        return;
    for (int32_t i = 0; i < templ.parameters.getSize(); ++i) {
        const symbol_t parameter = templ.parameters[i];
        const type_t type = parameter.getType();
        // A constant reference parameter is still kept, because the reference test comes before
        // the constant test.
        if (type.empty() || type.hasPrefix(type_t::REFERENCE) || !type.hasPrefix(type_t::CONSTANT))
            variables_.insert(parameter);
    }
}

} // namespace VEKT
