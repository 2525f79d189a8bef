/*
 * Reports library errors on standard error and turns memory failures into std::bad_alloc.
 */
#include "cdd/error.h"

#include <cstdio>
#include <new>

int cdd_error(int code)
{
    std::fprintf(stderr, "CDD Error: %d\n", code);
    return code;
}

void cdd_out_of_memory()
{
    cdd_error(CDD_ERROR_MEMORY);
    throw std::bad_alloc();
}
