/*
 * Implements the function record that owns its body, a merge test of its change set against
 * another sorted set, and adding a function to a scope even when its name repeats.
 */
#include "parser/parsed/declarations.h"

#include "parser/parsed/Statement.h"

namespace VEKT {

function_t::~function_t()
{
    delete body;
}

bool function_t::changesAnyOf(const std::set<symbol_t>& symbols) const
{
    auto mine = changes.begin();
    auto theirs = symbols.begin();
    // Both sets are sorted by symbol order, so one merge-like pass finds a shared symbol.
    while (mine != changes.end() && theirs != symbols.end()) {
        if (*mine < *theirs)
            ++mine;
        else if (*theirs < *mine)
            ++theirs;
        else
            return true;
    }
    return false;
}

declarations_t::~declarations_t() = default;

bool declarations_t::addFunction(const type_t& type, const std::string& name,
                                 function_t*& function)
{
    const bool duplicate = frame.indexOf(name) != -1;
    function_t& added = functions.emplace_back();
    function = &added;
    added.symbol = frame.appendSymbol(name, type, &added);
    return !duplicate;
}

} // namespace VEKT
