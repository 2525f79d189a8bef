/*
 * Writes AddressSanitizer-style error lines to the standard error and checks that a block is freed
 * by the family of functions that made it. writeReport formats into a stack buffer and emits it in
 * one write call. reportBadFree adds the stack and aborts. checkFreedForm compares a block's made
 * and freed forms and hands the first mismatch to reportBadFree.
 */
#include "base/AddressChecks.h"

#ifdef BASE_ADDRESS_CHECKS

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

namespace base {

void writeReport(const char* format, ...) noexcept
{
    // Formatted on the stack: the heap may be what is broken.
    char line[256];
    int length = std::snprintf(line, sizeof line, "==%d==", int(getpid()));
    // A negative result means formatting failed, and nothing is written.
    if (length < 0)
        return;
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf returns the full length it wanted, which may pass the buffer. For example, a
    // 300-character message after an 8-byte prefix gives 308, and only the first 255 bytes are
    // written.
    const int rest = std::vsnprintf(line + length, sizeof line - std::size_t(length), format, arguments);
    va_end(arguments);
    if (rest < 0)
        return;
    length += rest;
    (void)!write(STDERR_FILENO, line, std::size_t(length) < sizeof line ? std::size_t(length) : sizeof line - 1);
}

void reportBadFree(const char* what, const void* block) noexcept
{
    writeReport("ERROR: AddressSanitizer: %s on address %p\n", what, block);
    __sanitizer_print_stack_trace();
    std::abort();
}

const char* allocationName(AllocationKind kind) noexcept
{
    switch (kind) {
    case AllocationKind::scalarNew:
        return "operator new";
    case AllocationKind::arrayNew:
        return "operator new []";
    case AllocationKind::plain:
        // plain, and any value outside the three enumerators, falls out of the switch to "malloc".
        break;
    }
    return "malloc";
}

namespace {

const char* releaseName(AllocationKind kind)
{
    switch (kind) {
    case AllocationKind::scalarNew:
        return "operator delete";
    case AllocationKind::arrayNew:
        return "operator delete []";
    case AllocationKind::plain:
        break;
    }
    return "free";
}

} // namespace

void checkFreedForm(const void* block, const BlockForm& made, const BlockForm& freed) noexcept
{
    char what[160];
    // Kinds are compared first. Since reportBadFree never returns, only the first mismatch is
    // reported: new[] freed by delete gives "operator new [] vs operator delete".
    if (made.kind != freed.kind) {
        std::snprintf(what, sizeof what, "alloc-dealloc-mismatch (%s vs %s)", allocationName(made.kind),
                      releaseName(freed.kind));
        reportBadFree(what, block);
    }
    // Alignment and size apply only to operator new's forms.
    if (made.kind == AllocationKind::plain)
        return;
    if (made.alignment != freed.alignment) {
        std::snprintf(what, sizeof what, "new-delete-type-mismatch (made with alignment %zu, freed with %zu)",
                      made.alignment, freed.alignment);
        reportBadFree(what, block);
    }
    // A freed size of 0 marks an unsized delete, whose size is not compared.
    if (freed.bytes != 0 && freed.bytes != made.bytes) {
        std::snprintf(what, sizeof what, "new-delete-type-mismatch (made of %zu bytes, freed as %zu)", made.bytes,
                      freed.bytes);
        reportBadFree(what, block);
    }
}

} // namespace base

#endif
