#ifndef CDD_LIBRARY_H
#define CDD_LIBRARY_H

// Starting and stopping the diagram library, its handlers and its version.

#include "cdd/state.h"

#include <cstdint>

// Starts the library: nodes up to maxWidth pairs (operations grow it when
// they need wider ones), caches of cacheSize entries (made by the first
// operation that needs them) and a work stack of stackSize pairs to start
// with (it grows). Returns 0; -5 when already started (nothing changes);
// -1 when out of memory or a size is not positive (everything released).
// The collection and rehash handlers are the default printers.
int cdd_init(int maxWidth, int cacheSize, int stackSize);

// Releases everything; nothing when not started. Every reference becomes
// invalid.
void cdd_done();

// Whether the library is started.
bool cdd_is_initialised();

// The current maximum node width.
uint32_t cdd_max_width();

void cdd_set_precollect_hook(cdd_precollect_hook_t hook);    // none allowed
void cdd_set_collect_handler(cdd_collect_handler_t handler);  // none allowed
void cdd_set_rehash_handler(cdd_rehash_handler_t handler);    // none allowed
void cdd_set_user_data(void* data);                           // stored only

// The default handlers: one line on standard error per collection or rehash.
void cdd_print_collect_info(const cdd_collect_info_t* info);
void cdd_print_rehash_info(const cdd_rehash_info_t* info);

// The collections made so far.
uint32_t cdd_collection_count();

int cdd_version();
const char* cdd_version_string();

#endif
