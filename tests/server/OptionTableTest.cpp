/*
 * Tests findOption, which takes an option keyword as a pointer and a length. It returns the table
 * entry with that exact name and its numeric code, or null when the text matches no keyword
 * exactly, case and trailing characters included.
 */
#include "server/OptionTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

using namespace std::string_literals;

TEST(FindOption, FindsEveryKeywordWithItsCode)
{
    const std::pair<const char*, int> table[] = {
        {"order", 0},     {"reduction", 1},  {"representation", 2}, {"reuse", 3},
        {"trace", 4},     {"normalise", 5},  {"zoneFormat", 6},     {"storeFlag", 7},
    };
    for (const auto& [keyword, code] : table) {
        SCOPED_TRACE(keyword);
        const OptionEntry* entry = findOption(keyword, std::strlen(keyword));
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, keyword);
        EXPECT_EQ(entry->code, code);
    }
}

TEST(FindOption, RejectsNearMisses)
{
    // The ""s literals keep the embedded \0 of "trace\0" in the size passed to findOption. A plain
    // C string would end there and read as "trace".
    const std::string misses[] = {
        ""s, "orde"s, "Order"s, "order "s, "orders"s, "trace\r"s, "trace\0"s, "normalize"s,
        "zoneformat"s, "ZoneFormat"s, "representations"s,
        // Same slot as a keyword, other text.
        "route"s, "reusE"s, "relations"s, "tract"s, "storeflag"s, "nonsense1"s,
        // First characters whose slot lies beyond the table.
        "aorder"s, "verbose"s,
    };
    for (const std::string& miss : misses) {
        SCOPED_TRACE(miss);
        EXPECT_EQ(findOption(miss.data(), miss.size()), nullptr);
    }
}

} // namespace
