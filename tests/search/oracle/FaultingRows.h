#ifndef TESTS_SEARCH_ORACLE_FAULTING_ROWS_H
#define TESTS_SEARCH_ORACLE_FAULTING_ROWS_H

// Small models with properties whose evaluation faults, and their letters
// worked out by hand (defined beside the oracle's own tests).

#include "tests/search/oracle/RegionOracle.h"

#include <vector>

namespace oracle {

struct LetterRow {
    const char* why;
    Model model;
    const char* property;
    char letter; // T, F or M
};

std::vector<LetterRow> faultingRows();

} // namespace oracle

#endif
