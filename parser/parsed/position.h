#ifndef PARSER_POSITION_H
#define PARSER_POSITION_H

#include <cstdint>

namespace VEKT {

// The span of a piece of model text inside the fragment it was parsed from.
// Lines and columns count from 1; the last column is one past the last
// character.
struct position_t {
    int32_t first_line = 0;
    int32_t first_column = 0;
    int32_t last_line = 0;
    int32_t last_column = 0;
};

} // namespace VEKT

#endif
