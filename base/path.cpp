/*
 * Picks the printable tail of a path by scanning back from its last slash to the one or two
 * slashes before it; the result points into the caller's string.
 */
#include "base/path.h"

#include <cstring>

namespace {

// The last slash before end, or null.
const char* slash_before(const char* path, const char* end)
{
    while (end != path) {
        if (*--end == '/') {
            return end;
        }
    }
    return nullptr;
}

} // namespace

const char* base_file_name_from_path(const char* path, const char* prefix)
{
    const char* last = std::strrchr(path, '/');
    const char* second = last == nullptr ? nullptr : slash_before(path, last);
    if (second == nullptr) {
        return path;
    }
    size_t length = std::strlen(prefix);
    // An empty prefix matches every directory and gives three components, e.g. "root/src/dbm/x.c"
    // gives "src/dbm/x.c".
    bool prefixed = size_t(last - second - 1) >= length && std::strncmp(second + 1, prefix, length) == 0;
    if (!prefixed) {
        return second + 1;
    }
    const char* third = slash_before(path, second);
    return third == nullptr ? path : third + 1;
}
