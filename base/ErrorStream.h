#ifndef BASE_ERROR_STREAM_H
#define BASE_ERROR_STREAM_H

#include <ostream>

namespace base {

// The library-wide error stream, std::cerr until changed. The server points
// it at a scratch stream around calls into the model-parsing library.

// Makes `stream` the error stream. `stream` must not be null and must
// outlive its use as the error stream.
void setErrorStream(std::ostream* stream);

// The current error stream.
std::ostream* errorStream();

} // namespace base

#endif
