#include "server/CommandLoop.h"
#include "server/FrontEnd.h"

#include <exception>
#include <new>

namespace {

std::terminate_handler usualTerminate = nullptr;

// An allocation that fails in a static initialiser ends the start-up with
// a line, not a signal; any other failure there terminates as usual. So
// does a terminate without an exception: the run-time found no memory for
// the std::bad_alloc itself (its emergency pool is made from the heap too).
void terminateStartUp()
{
    std::exception_ptr failure = std::current_exception();
    if (!failure)
        endStartUpWithoutMemory();
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        endStartUpWithoutMemory();
    } catch (...) {
    }
    usualTerminate();
}

// Before every other static initialiser of the program.
struct StartUpGuard {
    StartUpGuard() { usualTerminate = std::set_terminate(terminateStartUp); }
};
__attribute__((init_priority(101))) StartUpGuard startUpGuard;

} // namespace

int main()
{
    std::set_terminate(usualTerminate);
    const int status = runServer();
    shutDownFrontEnd();
    return status;
}
