/*
 * Checks that TypeException formats its message printf-style, cuts it to 255 characters, prefixes
 * "TypeException: " when streamed, and can be caught as a std::exception whose what() returns the
 * bare message.
 */
#include "parser/checking/TypeException.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(TypeException, FormatsCutsAndPrintsWithItsPrefix)
{
    const std::string name(300, 'n');
    VEKT::TypeException exception("Duplicate definition of %s", name.c_str());
    // The format text adds 24 characters to the 300-character name, so the message would be 324
    // long without the cut.
    EXPECT_EQ(std::string(exception.what()).size(), 255u);

    std::ostringstream out;
    out << VEKT::TypeException("Not a template: %s", "P");
    EXPECT_EQ(out.str(), "TypeException: Not a template: P");
}

TEST(TypeException, IsCaughtAsAStandardException)
{
    try {
        throw VEKT::TypeException("Priority syntax disabled");
    } catch (const std::exception& caught) {
        EXPECT_STREQ(caught.what(), "Priority syntax disabled");
    }
}

} // namespace
