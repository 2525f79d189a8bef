#include "cdd/state.h"

namespace {

// The terminal: below every level, saturated so that it is never freed.
alignas(16) cdd_node_t terminal{nullptr, CDD_TERMINAL_LEVEL | (CDD_COUNT_SATURATED << CDD_COUNT_SHIFT), 0};

} // namespace

const cdd_ref_t cdd_false = reinterpret_cast<cdd_ref_t>(&terminal);
const cdd_ref_t cdd_true = reinterpret_cast<cdd_ref_t>(&terminal) | 1;

cdd_state_t cdd_state;
