#ifndef SERVER_SCRATCH_ERROR_STREAM_H
#define SERVER_SCRATCH_ERROR_STREAM_H

#include "base/ErrorStream.h"

#include <ostream>
#include <sstream>

// Points the library's diagnostic stream at a stream of its own while it
// lives; what is written there is discarded.
class ScratchErrorStream {
public:
    ScratchErrorStream() : previous(base::errorStream()) { base::setErrorStream(&scratch); }
    ~ScratchErrorStream() { base::setErrorStream(previous); }
    ScratchErrorStream(const ScratchErrorStream&) = delete;
    ScratchErrorStream& operator=(const ScratchErrorStream&) = delete;

private:
    std::ostream* previous;
    std::ostringstream scratch;
};

#endif
