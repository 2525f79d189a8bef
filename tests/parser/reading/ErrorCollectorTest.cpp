/*
 * Checks that ErrorCollector formats each message with printf-style arguments, cuts it to 255
 * characters and stamps it with the path text and position current at the moment of recording. The
 * tests also check that setPath resets the position, that errors and warnings go to separate
 * lists, and that a path and its collectors stay linked only while both live, copies excluded.
 * FakePath lets a test change the path text between records, and the last test covers how error_t
 * renders a record as text.
 */
#include "parser/reading/ErrorCollector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using VEKT::ErrorCollector;
using VEKT::error_t;

// get() returns text as it stands at the call, so changing text after setPath shows when the
// collector reads the path.
struct FakePath : VEKT::XPath {
    std::string text;
    std::string get() const override { return text; }
};

// A 20-character prefix plus 300 'x' would make 320 characters; the record keeps the first 255, so
// the prefix survives whole and the name is cut.
TEST(ErrorCollector, LongMessageIsCutTo255Characters)
{
    ErrorCollector errors;
    const std::string long_name(300, 'x');
    errors.addError("Unknown identifier: %s", long_name.c_str());
    ASSERT_EQ(errors.getErrors().size(), 1u);
    const std::string& message = errors.getErrors()[0].message;
    EXPECT_EQ(message.size(), 255u);
    EXPECT_EQ(message.substr(0, 20), "Unknown identifier: ");
}

// The model text is an argument to "%s", so its own sequences are copied as data; "%n" taken as a
// format would write through a missing argument.
TEST(ErrorCollector, ModelTextWithPercentSignsStaysData)
{
    ErrorCollector errors;
    errors.addWarning("%s", "100%s %d %n");
    EXPECT_EQ(errors.getWarnings()[0].message, "100%s %d %n");
}

TEST(ErrorCollector, RecordTakesPositionAndPathTextAtTimeOfRecording)
{
    ErrorCollector errors;
    errors.setPosition(3, 4, 3, 9);
    errors.addError("before any path");

    FakePath path;
    path.text = "/nta/declaration";
    errors.setPath(&path);
    // The text changes after setPath and before addError; the record must hold this later text,
    // not the one present at setPath.
    path.text = "/nta/template[1]/label";
    errors.setPosition(VEKT::position_t{2, 1, 5, 7});
    errors.addError("after");
    path.text = "/nta/system";
    errors.addWarning("warned");

    const auto& recorded = errors.getErrors();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].xpath, "");
    EXPECT_EQ(recorded[0].first_line, 3);
    EXPECT_EQ(recorded[0].last_column, 9);
    EXPECT_EQ(recorded[1].xpath, "/nta/template[1]/label");
    EXPECT_EQ(recorded[1].first_line, 2);
    EXPECT_EQ(recorded[1].first_column, 1);
    EXPECT_EQ(recorded[1].last_line, 5);
    EXPECT_EQ(recorded[1].last_column, 7);
    EXPECT_EQ(errors.getWarnings()[0].xpath, "/nta/system");
}

// setPath, even with nullptr, sets all four position fields to -1, so a position set before it
// never leaks into the next path's records; a null path records an empty xpath.
TEST(ErrorCollector, SetPathResetsThePosition)
{
    ErrorCollector errors;
    FakePath path;
    errors.setPosition(1, 2, 3, 4);
    errors.setPath(&path);
    errors.addError("e");
    errors.setPosition(1, 2, 3, 4);
    errors.setPath(nullptr);
    errors.addError("f");
    for (const error_t& record : errors.getErrors()) {
        EXPECT_EQ(record.first_line, -1);
        EXPECT_EQ(record.first_column, -1);
        EXPECT_EQ(record.last_line, -1);
        EXPECT_EQ(record.last_column, -1);
    }
    EXPECT_EQ(errors.getErrors()[1].xpath, "");
}

TEST(ErrorCollector, ListsAreSeparateAndClearKeepsPathAndPosition)
{
    ErrorCollector errors;
    FakePath path;
    path.text = "/nta";
    errors.setPath(&path);
    errors.setPosition(7, 1, 7, 2);
    errors.addWarning("only a warning");
    EXPECT_FALSE(errors.hasErrors());
    EXPECT_TRUE(errors.hasWarnings());

    errors.addError("one");
    errors.addError("two");
    EXPECT_EQ(errors.getErrors()[0].message, "one");
    EXPECT_EQ(errors.getErrors()[1].message, "two");

    errors.clear();
    EXPECT_FALSE(errors.hasErrors());
    EXPECT_FALSE(errors.hasWarnings());
    errors.addError("three");
    EXPECT_EQ(errors.getErrors()[0].xpath, "/nta");
    EXPECT_EQ(errors.getErrors()[0].first_line, 7);
}

// One path attached to two collectors: its destruction must detach it from both, so later records
// hold an empty xpath instead of reading a dead object.
TEST(ErrorCollector, DestroyedPathDetachesFromEveryCollector)
{
    ErrorCollector first, second;
    {
        FakePath path;
        path.text = "/nta/template";
        first.setPath(&path);
        second.setPath(&path);
        first.addError("while the path lives");
    }
    first.addError("after");
    second.addWarning("after");
    EXPECT_EQ(first.getErrors()[0].xpath, "/nta/template");
    EXPECT_EQ(first.getErrors()[1].xpath, "");
    EXPECT_EQ(second.getWarnings()[0].xpath, "");
}

// old_path is replaced in one collector and still attached to the other when both collectors die;
// the paths die later and must not reach either collector.
TEST(ErrorCollector, PathOutlivingItsCollectorsAndReplacedPathsStaySafe)
{
    FakePath old_path, new_path;
    new_path.text = "/new";
    {
        auto errors = std::make_unique<ErrorCollector>();
        errors->setPath(&old_path);
        errors->setPath(&new_path);
        errors->addError("e");
        EXPECT_EQ(errors->getErrors()[0].xpath, "/new");
        ErrorCollector other;
        other.setPath(&old_path);
    }
    // Both paths are destroyed after the collectors; nothing may touch them.
}

// Copy construction and copy assignment must not copy the original's links: a dying copy must
// neither detach the original's collector nor keep a link to it.
TEST(ErrorCollector, ACopiedPathIsNotTiedToTheCollectorsOfTheOriginal)
{
    FakePath original;
    original.text = "/nta/template[2]";
    auto errors = std::make_unique<ErrorCollector>();
    errors->setPath(&original);
    {
        FakePath copy = original;
        FakePath assigned;
        assigned = original;
    }
    // The copies died without detaching the collector from the original.
    errors->addError("still attached");
    EXPECT_EQ(errors->getErrors()[0].xpath, "/nta/template[2]");

    auto copy = std::make_unique<FakePath>(original);
    errors.reset();
    // Neither the original nor its copy may reach the destroyed collector.
    copy.reset();
}

TEST(ErrorCollector, TextFormOfARecord)
{
    struct Case {
        int first_line, first_column, last_line, last_column;
        const char* expected;
    };
    const Case cases[] = {
        {2, 5, 2, 6, "Bad at /nta line 2 pos 5"},
        {2, 5, 2, 5, "Bad at /nta line 2 pos 5"},
        {2, 5, 2, 9, "Bad at /nta line 2 pos 5-8"},
        {2, 5, 4, 3, "Bad at /nta line 2 pos 5 to line 4 pos 2"},
    };
    for (const Case& c : cases) {
        error_t record{c.first_line, c.first_column, c.last_line, c.last_column, "/nta", "Bad"};
        EXPECT_EQ(record.toString(), c.expected);
    }
}

} // namespace
