#include "model/FreeMemory.h"

// Any C library header names the library (__GLIBC__).
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void returnFreeMemoryToSystem() noexcept
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
