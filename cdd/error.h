#ifndef CDD_ERROR_H
#define CDD_ERROR_H

// Error codes of the diagram library. cdd_error prints "CDD Error: <code>"
// on standard error and returns the code.
enum : int {
    CDD_ERROR_MEMORY = -1,        // out of memory
    CDD_ERROR_DROP_DEAD = -4,     // a reference dropped from a node whose count is 0
    CDD_ERROR_INITIALISED = -5,   // cdd_init called twice
    CDD_ERROR_NULL = -18,         // a null reference given to a count
    CDD_ERROR_WIDTH = -21,        // a node wider than the maximum width
};

int cdd_error(int code);

// Reports CDD_ERROR_MEMORY and throws std::bad_alloc.
[[noreturn]] void cdd_out_of_memory();

#endif
