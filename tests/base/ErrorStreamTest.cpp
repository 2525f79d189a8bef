/*
 * Checks that base::errorStream starts at std::cerr, follows each setErrorStream call, and ends
 * restored to std::cerr.
 */
#include "base/ErrorStream.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

TEST(ErrorStream, StartsAtStandardErrorAndFollowsSetErrorStream)
{
    EXPECT_EQ(base::errorStream(), &std::cerr);
    std::ostringstream scratch;
    base::setErrorStream(&scratch);
    EXPECT_EQ(base::errorStream(), &scratch);
    base::setErrorStream(&std::cerr);
    EXPECT_EQ(base::errorStream(), &std::cerr);
}
