#ifndef TESTS_SERVER_ALLOCATION_FAILING_ALLOCATOR_H
#define TESTS_SERVER_ALLOCATION_FAILING_ALLOCATOR_H

// An allocator for the whole program that can fail one allocation on
// purpose. Linking FailingAllocator.cpp replaces the global operator new
// and delete (every replaceable form) and the malloc family of the C
// library (glibc only; the memory comes from its __libc_ functions), which
// libxml2's default allocator calls as well. While a count runs,
// every allocation is numbered from 1, whoever makes it, and the one with
// the chosen number fails: operator new throws std::bad_alloc, the nothrow
// forms and the C functions return a null pointer with errno ENOMEM.
// Single-threaded programs only.

#include <cstdint>

namespace failing_allocation {

// Starts numbering allocations from 1; the one numbered `failing` fails
// (0: none). Precondition: no count runs.
void startCount(std::uint64_t failing);

// Ends the count and returns how many allocations it numbered.
std::uint64_t stopCount();

// Whether the last count failed its chosen allocation.
bool failedOne();

// The bytes of the program's blocks not freed yet (as the C library sizes
// them), counted from the start whether a count runs or not.
std::int64_t liveBytes();

// While it lives, allocations are neither numbered nor failed: the test's
// own bookkeeping during a count.
class Pause {
public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

private:
    bool wasCounting_;
};

// Has `hook` (nullptr: none) called just before the chosen allocation
// fails; it may end the program there.
void setFailureHook(void (*hook)());

// Called just before the chosen allocation fails, for a debugger:
// `break failing_allocation::failing` then `bt` names the allocation's
// caller.
void failing(std::uint64_t number);

} // namespace failing_allocation

#endif
