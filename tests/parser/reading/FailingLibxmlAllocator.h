#ifndef TESTS_PARSER_READING_FAILING_LIBXML_ALLOCATOR_H
#define TESTS_PARSER_READING_FAILING_LIBXML_ALLOCATOR_H

#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>

namespace testing_xml {

// While it lives, libxml2's allocator fails once, at its request number
// `failing` (from 0) after arm(failing); arm(-1) fails none.
class FailingLibxmlAllocator {
public:
    FailingLibxmlAllocator() { xmlMemGet(&free_, &malloc_, &realloc_, &strdup_); }
    ~FailingLibxmlAllocator() { xmlMemSetup(free_, malloc_, realloc_, strdup_); }
    FailingLibxmlAllocator(const FailingLibxmlAllocator&) = delete;
    FailingLibxmlAllocator& operator=(const FailingLibxmlAllocator&) = delete;

    void arm(long failing)
    {
        countdown = failing;
        xmlMemSetup(std::free, allocate, reallocate, duplicate);
    }
    // Whether the failure armed last has come.
    static bool failed() { return countdown < 0; }

private:
    static bool fails() { return countdown-- == 0; }
    static void* allocate(size_t size) { return fails() ? nullptr : std::malloc(size); }
    static void* reallocate(void* block, size_t size) { return fails() ? nullptr : std::realloc(block, size); }
    static char* duplicate(const char* text) { return fails() ? nullptr : strdup(text); }

    static inline long countdown = -1;
    xmlFreeFunc free_;
    xmlMallocFunc malloc_;
    xmlReallocFunc realloc_;
    xmlStrdupFunc strdup_;
};

} // namespace testing_xml

#endif
