// With FailingAllocator.cpp, a library for LD_PRELOAD: when the variable
// VAKORU_FAILING_ALLOCATION holds a number n, the program's n-th
// allocation fails, counted from before its static initialisers. A
// program that exits normally without that failure writes
// "allocations: " and how many it made to standard error.

#include "tests/server/allocation/FailingAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool chosen = false;

__attribute__((constructor)) void countFromTheStart()
{
    const char* failing = std::getenv("VAKORU_FAILING_ALLOCATION");
    if (failing == nullptr)
        return;
    chosen = true;
    failing_allocation::startCount(std::strtoull(failing, nullptr, 10));
}

__attribute__((destructor)) void reportTheCount()
{
    if (!chosen || failing_allocation::failedOne())
        return;
    char line[48];
    const int length = std::snprintf(line, sizeof line, "allocations: %llu\n",
                                     static_cast<unsigned long long>(failing_allocation::stopCount()));
    if (length > 0 && write(STDERR_FILENO, line, size_t(length)) < 0)
        return;
}

} // namespace
