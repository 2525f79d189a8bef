// The textual model parser: the input's first byte selects the dialect
// (odd: the old syntax) and the rest is a whole model text, parsed and
// type-checked.

#include "parser/reading/ErrorCollector.h"
#include "parser/reading/Load.h"
#include "parser/parsed/TimedAutomataSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool newSyntax = (data[0] & 1) == 0;
    // The text ends at its first NUL byte, as a C string does.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    VEKT::ErrorCollector errors;
    VEKT::TimedAutomataSystem system;
    VEKT::loadKPLBuffer(text.c_str(), &errors, &system, newSyntax);
    for (const VEKT::error_t& error : errors.getErrors())
        error.toString();
    return 0;
}
