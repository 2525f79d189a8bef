// A whole protocol session: the input is everything the client sends.
// The front end's state carries over from one input to the next, as it
// would in one long session.

#include "base/MemoryArena.h"
#include "server/CommandLoop.h"
#include "server/FrontEnd.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The current model's arena serves the requests, as between a
    // session's requests, but not libFuzzer, whose blocks outlive it.
    base::makeArenaCurrent(&frontEnd().currentArena);
    {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        std::ostringstream out;
        serve(in, out);
    }
    base::makeArenaCurrent(nullptr);
    return 0;
}
