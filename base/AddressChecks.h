#ifndef BASE_ADDRESS_CHECKS_H
#define BASE_ADDRESS_CHECKS_H

// What a program's own allocator tells AddressSanitizer, in a build with
// it, so that the memory it hands out is checked as the sanitizer's own
// heap is: poisoned bytes are reported when touched, and the leak checker
// follows the pointers held in memory mapped apart from its heap. In any
// other build addressChecks is false and every function here does nothing.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define BASE_ADDRESS_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BASE_ADDRESS_CHECKS 1
#endif
#endif

#ifdef BASE_ADDRESS_CHECKS
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace base {

#ifdef BASE_ADDRESS_CHECKS

inline constexpr bool addressChecks = true;

inline void poison(const void* memory, std::size_t bytes) { __asan_poison_memory_region(memory, bytes); }
inline void unpoison(const void* memory, std::size_t bytes) { __asan_unpoison_memory_region(memory, bytes); }
inline bool isPoisoned(const void* memory) { return __asan_address_is_poisoned(memory) != 0; }

// `bytes` at `memory`, mapped by the program, may hold the only pointer to
// a block of the heap, until forgotten with the same two arguments.
inline void followPointersIn(const void* memory, std::size_t bytes) { __lsan_register_root_region(memory, bytes); }
inline void forgetPointersIn(const void* memory, std::size_t bytes) { __lsan_unregister_root_region(memory, bytes); }

#else

inline constexpr bool addressChecks = false;

inline void poison(const void*, std::size_t) {}
inline void unpoison(const void*, std::size_t) {}
inline bool isPoisoned(const void*) { return false; }
inline void followPointersIn(const void*, std::size_t) {}
inline void forgetPointersIn(const void*, std::size_t) {}

#endif

// The functions a block was asked for with, as the sanitizer's heap tells
// them apart: plain stands for the C library's and a memory arena's own.
enum class AllocationKind : unsigned char { plain, scalarNew, arrayNew };

// How a block was made, or how it is freed.
struct BlockForm {
    AllocationKind kind = AllocationKind::plain;
    // What an aligned form of operator new or delete names; 0 for the
    // other forms.
    std::size_t alignment = 0;
    // The size asked for, or what a sized form of operator delete tells;
    // 0 for the other forms of delete.
    std::size_t bytes = 0;
};

// The declarations below are defined in the build with AddressSanitizer
// alone: elsewhere only code that addressChecks discards calls them.

// Writes "==pid==" and `format` with its arguments, as printf does, to the
// standard error, cut at 255 bytes. Allocates nothing.
[[gnu::format(printf, 1, 2)]] void writeReport(const char* format, ...) noexcept;

// Writes "ERROR: AddressSanitizer: `what` on address `block`" and the
// stack to the standard error, and aborts.
[[noreturn]] void reportBadFree(const char* what, const void* block) noexcept;

// "malloc", "operator new" or "operator new []".
const char* allocationName(AllocationKind kind) noexcept;

// Reports, as reportBadFree, a block made as `made` and freed as `freed`
// where the sanitizer's heap reports it: "alloc-dealloc-mismatch" when
// the kinds differ; for a block of operator new, "new-delete-type-mismatch"
// when the alignments differ or a sized delete tells another size.
// Returns when the forms agree.
void checkFreedForm(const void* block, const BlockForm& made, const BlockForm& freed) noexcept;

} // namespace base

#endif
