#ifndef SERVER_OPTION_TABLE_H
#define SERVER_OPTION_TABLE_H

#include <cstddef>

// One keyword of a setOptions request with its code: 0 order, 1 reduction,
// 2 representation, 3 reuse, 4 trace, 5 normalise, 6 zoneFormat,
// 7 storeFlag.
struct OptionEntry {
    const char* name;
    int code;
};

// The entry whose name is exactly the `length` bytes at `keyword` (matched
// case-sensitively, byte for byte), or null. `keyword` must hold at least
// `length` bytes.
const OptionEntry* findOption(const char* keyword, std::size_t length);

#endif
