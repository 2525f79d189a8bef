/*
 * Keeps the error stream in one file-local pointer, starting at std::cerr, which setErrorStream
 * replaces and errorStream reads.
 */
#include "base/ErrorStream.h"

#include <iostream>

namespace base {

namespace {

std::ostream* currentErrorStream = &std::cerr;

} // namespace

void setErrorStream(std::ostream* stream)
{
    currentErrorStream = stream;
}

std::ostream* errorStream()
{
    return currentErrorStream;
}

} // namespace base
