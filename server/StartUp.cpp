#include "server/StartUp.h"

#include "base/AddressChecks.h"
#include "base/MemoryArena.h"
#include "server/CommandLoop.h"
#include "server/FrontEnd.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <unistd.h>

namespace {

std::terminate_handler usualTerminate = nullptr;

// Whether an allocation has failed under the guard.
bool allocationFailed = false;

// The new-handler of the start-up: exhausted memory is noted on its way
// to std::bad_alloc.
void noteFailedAllocation()
{
    allocationFailed = true;
    throw std::bad_alloc();
}

void terminateStartUp()
{
    if (std::exception_ptr failure = std::current_exception()) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            endStartUpWithoutMemory();
        } catch (...) {
        }
    } else if (allocationFailed) {
        endStartUpWithoutMemory();
    }
    usualTerminate();
}

// Before every other static initialiser of the program. It lives with
// runServer, which ends the guard, so that both are linked together.
struct StartUpGuard {
    StartUpGuard()
    {
        usualTerminate = std::set_terminate(terminateStartUp);
        std::set_new_handler(noteFailedAllocation);
    }
};
__attribute__((init_priority(101))) StartUpGuard startUpGuard;

void endStartUpGuard()
{
    std::set_new_handler(nullptr);
    std::set_terminate(usualTerminate);
}

} // namespace

void endStartUpWithoutMemory() noexcept
{
    static const char message[] = "Out of memory at start-up\n";
    if (write(STDERR_FILENO, message, sizeof message - 1) < 0) {
        // Nothing else can be told.
    }
    std::_Exit(1);
}

int runServer(CommandLookup lookup)
{
    // The streams' own buffers, still under the guard.
    std::ios::sync_with_stdio(false);
    endStartUpGuard();
    std::cin.tie(nullptr);
    const int status = serve(std::cin, std::cout, lookup);
    if (status != 0) {
        std::cout.flush();
        // The checks of memory that the exit would run, once the model is
        // dropped as after quit.
        if constexpr (base::addressChecks) {
            shutDownFrontEnd();
            base::reportLeaksBeforeQuickExit();
        }
        std::_Exit(status);
    }
    return 0;
}
