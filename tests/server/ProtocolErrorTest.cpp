/*
 * Checks that protocol error messages are cut to 255 characters, and that only ProtocolError's
 * first argument is a format: text given to InputError, or inserted through "%s", keeps its
 * percent signs.
 */
#include "server/ProtocolError.h"

#include <gtest/gtest.h>

#include <string>

TEST(ProtocolErrors, MessagesAreCutTo255Characters)
{
    const std::string longText(300, 'm');
    EXPECT_EQ(std::string(ProtocolError("%s", longText.c_str()).what()), std::string(255, 'm'));
    EXPECT_EQ(std::string(InputError(longText.c_str()).what()), std::string(255, 'm'));
}

TEST(ProtocolErrors, InputErrorCopiesItsMessageAsText)
{
    EXPECT_STREQ(InputError("100% of %s and %n").what(), "100% of %s and %n");
    EXPECT_STREQ(ProtocolError("%s: Unknown command", "%d%n").what(), "%d%n: Unknown command");
}
