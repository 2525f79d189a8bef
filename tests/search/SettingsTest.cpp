/*
 * Checks the default fields of Options and the option key constants. A table pairs each key
 * constant with a separately written literal of its expected text. The key test checks that each
 * constant spells that text, yet is a pointer of its own, apart from the literal, from a string
 * copy and from every other key.
 */
#include "search/OptionKeys.h"
#include "search/Options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(Options, InitialValues)
{
    const Options options;
    EXPECT_EQ(options.representation, 1);
    EXPECT_EQ(options.order, 0);
    EXPECT_EQ(options.trace, 0);
    EXPECT_EQ(options.reduction, 1);
    // The default passed-list size, 134217728, equals 1 << 27.
    EXPECT_EQ(options.passedSize, 134217728);
    EXPECT_FALSE(options.verbose);
    EXPECT_FALSE(options.reuse);
    EXPECT_FALSE(options.progress);
    EXPECT_FALSE(options.sweepLine);
    EXPECT_EQ(options.extrapolation, 0);
}

// One key constant paired with its expected text, written as a separate literal in this file.
struct Named {
    const char* constant;
    const char* text;
};

// One entry per key constant checked; a key left out of this table is simply not tested.
const Named optionKeys[] = {
    {option::SYSTEM, "old-zolvex:SYSTEM"},
    {option::PASSEDLISTFACTORY, "old-zolvex:PASSEDLISTFACTORY"},
    {option::PASSEDLIST, "old-zolvex:PASSEDLIST"},
    {option::PWLISTFACTORY, "old-zolvex:PWLISTFACTORY"},
    {option::PWLIST, "old-zolvex:PWLIST"},
    {option::EXPRESSION_INFO, "old-zolvex:EXPRESSION_INFO"},
    {option::TRACESTORE, "old-zolvex:TRACESTORE"},
    {option::STOP, "old-zolvex:STOP"},
    {option::SILENT, "old-zolvex:SILENT"},
    {option::REUSE, "old-zolvex:REUSE"},
    {option::EXPRESSION, "old-zolvex:EXPRESSION"},
    {option::MINCOST, "old-zolvex:MINCOST"},
    {option::JOB, "old-zolvex:JOB"},
    {option::INFCOST, "old-zolvex:INFCOST"},
    {option::SUPCOST, "old-zolvex:SUPCOST"},
    {option::PRUNING, "old-zolvex:PRUNING"},
    {option::REMAINING, "old-zolvex:REMAINING"},
    {option::SORT, "old-zolvex:SORT"},
    {option::REDUCE, "old-zolvex:REDUCE"},
    {option::PASSEDSIZE, "old-zolvex:PASSEDSIZE"},
    {option::RANDOMISE, "old-zolvex:RANDOMISE"},
    {option::PRIORITYFUNCTION, "old-zolvex:PRIORITYFUNCTION"},
    {option::PROPERTY_FAULTS, "old-zolvex:PROPERTY_FAULTS"},
};

TEST(OptionKeys, EachKeyIsItsOwnPointerToItsText)
{
    std::set<const char*> distinct;
    for (const Named& key : optionKeys) {
        // EXPECT_STREQ compares contents, while the EXPECT_NE checks below compare addresses.
        EXPECT_STREQ(key.constant, key.text);
        distinct.insert(key.constant);
        // Equal text elsewhere, a literal or a copy, is never the key, so a
        // receiver comparing pointers does not recognise it.
        const std::string copy = key.text;
        EXPECT_NE(key.constant, key.text) << key.text;
        EXPECT_NE(key.constant, copy.c_str()) << key.text;
    }
    // The set holds one entry per distinct address, so an equal size means no two constants share
    // a pointer.
    EXPECT_EQ(distinct.size(), std::size(optionKeys));
}

} // namespace
