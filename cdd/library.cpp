/*
 * Starts and stops the library by filling and resetting the global cdd_state, and keeps its
 * handlers, hooks and version text. release_all frees every manager and restores a default state.
 * It serves both for shutdown and for undoing a start that failed part way.
 */
#include "cdd/library.h"

#include "cdd/error.h"
#include "cdd/store.h"

#include <cstdio>
#include <new>

namespace {

void release_all()
{
    for (cdd_manager_t* manager : cdd_managers()) {
        cdd_manager_free(manager);
    }
    cdd_state = cdd_state_t{};
}

} // namespace

int cdd_init(int maxWidth, int cacheSize, int stackSize)
{
    if (cdd_state.initialised) {
        return cdd_error(CDD_ERROR_INITIALISED);
    }
    // Clears any state left behind before anything is set.
    release_all();
    // Sizes that are not positive are reported as out of memory.
    if (maxWidth <= 0 || cacheSize <= 0 || stackSize <= 0) {
        return cdd_error(CDD_ERROR_MEMORY);
    }
    cdd_state.maxWidth = uint32_t(maxWidth);
    cdd_state.cacheSize = size_t(cacheSize);
    cdd_state.collectHandler = cdd_print_collect_info;
    cdd_state.rehashHandler = cdd_print_rehash_info;
    try {
        cdd_state.pairStack.resize(size_t(stackSize));
        cdd_state.nodeStack.resize(size_t(stackSize));
        // One manager slot per width from 0 to maxWidth, all starting empty.
        cdd_state.diffManagers.resize(size_t(maxWidth) + 1, nullptr);
        cdd_bool_manager_make();
    } catch (const std::bad_alloc&) {
        // A failure frees whatever was made, so the library stays unstarted.
        release_all();
        return cdd_error(CDD_ERROR_MEMORY);
    }
    // Set last, so a failed start can be tried again.
    cdd_state.initialised = true;
    return 0;
}

void cdd_done()
{
    if (cdd_state.initialised) {
        release_all();
    }
}

bool cdd_is_initialised() { return cdd_state.initialised; }

uint32_t cdd_max_width() { return cdd_state.maxWidth; }

void cdd_set_precollect_hook(cdd_precollect_hook_t hook) { cdd_state.precollectHook = hook; }
void cdd_set_collect_handler(cdd_collect_handler_t handler) { cdd_state.collectHandler = handler; }
void cdd_set_rehash_handler(cdd_rehash_handler_t handler) { cdd_state.rehashHandler = handler; }
void cdd_set_user_data(void* data) { cdd_state.userData = data; }

void cdd_print_collect_info(const cdd_collect_info_t* info)
{
    // Times are divided by 1e6 to print as seconds.
    std::fprintf(stderr, "Garbage collection #%d: %d nodes / %d free", int(info->collection), int(info->total),
                 int(info->free));
    std::fprintf(stderr, " / %.1fs / %.1fs total\n", double(info->time) / 1e6, double(info->totalTime) / 1e6);
}

void cdd_print_rehash_info(const cdd_rehash_info_t* info)
{
    std::fprintf(stderr, "Rehash #%d: level %d / %d buckets / %d keys / %d max / %.1fs / %.1fs total\n",
                 int(info->rehash), int(info->level), int(info->buckets), int(info->keys), int(info->capacity),
                 double(info->time) / 1e6, double(info->totalTime) / 1e6);
}

uint32_t cdd_collection_count() { return cdd_state.collections; }

int cdd_version() { return 2; }

const char* cdd_version_string()
{
    // A static buffer: every call rewrites and returns the same text.
    static char text[64];
    std::snprintf(text, sizeof(text), "XR CDD package release %d.%d", 0, 2);
    return text;
}
