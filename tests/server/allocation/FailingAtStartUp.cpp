// With FailingAllocator.cpp, a library for LD_PRELOAD: when the variable
// VAKORU_FAILING_ALLOCATION holds a number n, the program's n-th
// allocation fails, counted from before its static initialisers. A
// program that exits normally without that failure writes
// "allocations: " and how many it made to standard error.
//
// VAKORU_START_UP_FAULT changes what the n-th allocation does: with
// "pure virtual" it makes a pure virtual call and with "rethrow" a bare
// `throw;` without an exception, both of which terminate there; with
// "exception objects" it fails and so does every exception object
// allocated after it, as when the run-time finds no memory for one.

#include "tests/server/allocation/FailingAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>

#include <dlfcn.h>
#include <unistd.h>

namespace {

bool chosen = false;

using AllocateException = void* (*)(std::size_t);
AllocateException runTimeAllocateException = nullptr;
bool exceptionObjectsFail = false;

void callPureVirtual() { abi::__cxa_pure_virtual(); }

void rethrowWithoutException() { throw; }

void failExceptionObjects() { exceptionObjectsFail = true; }

void (*faultNamed(const char* name))()
{
    if (std::strcmp(name, "pure virtual") == 0)
        return callPureVirtual;
    if (std::strcmp(name, "rethrow") == 0)
        return rethrowWithoutException;
    if (std::strcmp(name, "exception objects") == 0)
        return failExceptionObjects;
    return nullptr;
}

__attribute__((constructor)) void countFromTheStart()
{
    runTimeAllocateException = reinterpret_cast<AllocateException>(dlsym(RTLD_NEXT, "__cxa_allocate_exception"));
    const char* failing = std::getenv("VAKORU_FAILING_ALLOCATION");
    if (failing == nullptr)
        return;
    if (const char* fault = std::getenv("VAKORU_START_UP_FAULT"))
        failing_allocation::setFailureHook(faultNamed(fault));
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

// The run-time's own terminates when it has no memory for the object.
extern "C" void* __cxa_allocate_exception(std::size_t size) noexcept
{
    if (exceptionObjectsFail)
        std::terminate();
    return runTimeAllocateException(size);
}
