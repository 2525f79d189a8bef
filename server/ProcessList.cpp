/*
 * Writes the process list answer by walking the system's processes and, for each, its template's
 * parameter frame in order, writing only the parameters that the process's argument map binds.
 */
#include "server/ProcessList.h"

#include "parser/parsed/symbols.h"

void writeProcessList(std::ostream& out, const VEKT::TimedAutomataSystem& system)
{
    for (const VEKT::process_t& process : system.getProcesses()) {
        out << process.symbol.getName() << '\n' << process.templ->symbol.getName() << '\n';
        // The parameter frame gives the order; the mapping holds the bound ones.
        const VEKT::frame_t& parameters = process.templ->parameters;
        // An empty frame counts as no parameters, and getSize is then never called on it.
        const int32_t count = parameters.empty() ? 0 : parameters.getSize();
        for (int32_t i = 0; i < count; ++i) {
            const VEKT::symbol_t parameter = parameters[i];
            const auto argument = process.arguments.find(parameter);
            if (argument == process.arguments.end())
                continue;
            out << parameter.getName() << '\n' << argument->second.toString(false) << '\n';
        }
    }
    out << ".\n";
}
