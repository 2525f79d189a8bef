// A whole protocol session: the input is everything the client sends.
// The front end's state carries over from one input to the next, as it
// would in one long session.

#include "server/CommandLoop.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    serve(in, out);
    return 0;
}
