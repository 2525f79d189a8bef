#ifndef MODEL_FREE_MEMORY_H
#define MODEL_FREE_MEMORY_H

// Hands the pages that the allocator holds free back to the system. A model
// that is dropped frees many small blocks, which the allocator otherwise
// keeps resident for later use. Costs one walk over the allocator's free
// lists; call it once a model, compiled and parsed, is gone. Does nothing
// where the C library offers no such call.
void returnFreeMemoryToSystem() noexcept;

#endif
