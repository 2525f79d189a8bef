#ifndef TESTS_PARSER_READING_FAILING_LIBXML_ALLOCATOR_H
#define TESTS_PARSER_READING_FAILING_LIBXML_ALLOCATOR_H

#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
#define TESTING_XML_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESTING_XML_LEAK_CHECKED 1
#endif
#endif
#ifdef TESTING_XML_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_xml {

// While it lives, libxml2's allocator fails once, at its request number
// `failing` (from 0) after arm(failing); arm(-1) fails none. libxml2 leaks
// on some of its failure paths: what it still holds of the blocks it took
// while armed when arm is called again is not reported as leaked.
class FailingLibxmlAllocator {
public:
    FailingLibxmlAllocator() { xmlMemGet(&free_, &malloc_, &realloc_, &strdup_); }
    ~FailingLibxmlAllocator()
    {
        xmlMemSetup(free_, malloc_, realloc_, strdup_);
        forgive();
    }
    FailingLibxmlAllocator(const FailingLibxmlAllocator&) = delete;
    FailingLibxmlAllocator& operator=(const FailingLibxmlAllocator&) = delete;

    void arm(long failing)
    {
        forgive();
        countdown = failing;
        tracking = failing >= 0;
        xmlMemSetup(release, allocate, reallocate, duplicate);
    }
    // Whether the failure armed last has come.
    static bool failed() { return countdown < 0; }

private:
    static bool fails() { return countdown-- == 0; }
    static void* taken(void* block)
    {
        if (block != nullptr && tracking)
            held().insert(block);
        return block;
    }
    static void* allocate(size_t size) { return fails() ? nullptr : taken(std::malloc(size)); }
    static void* reallocate(void* block, size_t size)
    {
        if (fails())
            return nullptr;
        held().erase(block);
        return taken(std::realloc(block, size));
    }
    static char* duplicate(const char* text) { return fails() ? nullptr : static_cast<char*>(taken(strdup(text))); }
    static void release(void* block)
    {
        held().erase(block);
        std::free(block);
    }

    static std::set<void*>& held()
    {
        static std::set<void*> blocks;
        return blocks;
    }
    static void forgive()
    {
#ifdef TESTING_XML_LEAK_CHECKED
        for (void* block : held())
            __lsan_ignore_object(block);
#endif
        held().clear();
    }

    static inline long countdown = -1;
    static inline bool tracking = false;
    xmlFreeFunc free_;
    xmlMallocFunc malloc_;
    xmlReallocFunc realloc_;
    xmlStrdupFunc strdup_;
};

} // namespace testing_xml

#endif
