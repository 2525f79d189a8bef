#include "server/CommandLoop.h"
#include "server/FrontEnd.h"

#include <exception>
#include <new>

namespace {

std::terminate_handler usualTerminate = nullptr;

// An allocation that fails in a static initialiser ends the start-up with
// a line, not a signal; any other failure there terminates as usual.
void terminateStartUp()
{
    if (std::exception_ptr failure = std::current_exception()) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            endStartUpWithoutMemory();
        } catch (...) {
        }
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
