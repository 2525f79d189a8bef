#ifndef TESTS_SANITIZED_H
#define TESTS_SANITIZED_H

// Whether this test program runs under AddressSanitizer (g++ or clang).
namespace testing_build {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

} // namespace testing_build

#endif
