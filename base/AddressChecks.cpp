#include "base/AddressChecks.h"

#ifdef BASE_ADDRESS_CHECKS

#include <cstdio>
#include <cstdlib>

#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

namespace base {

void reportBadFree(const char* what, const void* block) noexcept
{
    // Formatted on the stack: the heap may be what is broken.
    char line[160];
    const int length = std::snprintf(line, sizeof line, "==%d==ERROR: AddressSanitizer: %s on address %p\n",
                                     int(getpid()), what, block);
    if (length > 0)
        (void)!write(STDERR_FILENO, line, std::size_t(length) < sizeof line ? std::size_t(length) : sizeof line - 1);
    __sanitizer_print_stack_trace();
    std::abort();
}

} // namespace base

#endif
