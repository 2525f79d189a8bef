/*
 * Tests type_t: the predefined base types, the fields each creator sets, how depth is derived,
 * prefix changes that answer copies, and the printed text. Predefined types are shared objects
 * that serve as their own base, while each creator call makes a new type whose equality is by
 * identity.
 */
#include "parser/parsed/expression.h"
#include "parser/parsed/type.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

using namespace VEKT;

// Lists all eighteen predefined types for the pairwise checks.
std::vector<type_t> predefinedTypes()
{
    return {type_t::unknownType(),   type_t::voidType(),      type_t::clockType(),
            type_t::intType(),       type_t::boolType(),      type_t::locationType(),
            type_t::channelType(),   type_t::templateType(),  type_t::instanceType(),
            type_t::functionType(),  type_t::arrayType(),     type_t::recordType(),
            type_t::processType(),   type_t::typeNameType(),  type_t::invariantType(),
            type_t::guardType(),     type_t::diffType(),      type_t::constraintType()};
}

TEST(Type, PredefinedBaseTypesAreDistinctAndTheirOwnBase)
{
    const std::vector<type_t> types = predefinedTypes();
    for (size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(i);
        const type_t& type = types[i];
        ASSERT_FALSE(type.empty());
        EXPECT_EQ(type.getBase(), type);
        // hasPrefix is true when any bit of the mask is set, so false for ~0 means no prefix bit
        // is set at all.
        EXPECT_FALSE(type.hasPrefix(~0));
        EXPECT_TRUE(type.getSub().empty());
        EXPECT_TRUE(type.getFrame().empty());
        EXPECT_TRUE(type.getArrayLength().empty());
        EXPECT_TRUE(type.getRange().first.empty());
        EXPECT_TRUE(type.getRange().second.empty());
        // Every pair of predefined types compares unequal.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(type, types[j]);
    }
    // The same objects on every call.
    EXPECT_EQ(&type_t::intType(), &type_t::intType());
}

TEST(Type, CreatorsSetTheBaseAndTheirOwnFields)
{
    const position_t at{};
    const expression_t lower = expression_t::makeConstant(at, 0);
    const expression_t upper = expression_t::makeConstant(at, 7);
    const frame_t frame = frame_t::makeFrame();

    const type_t integer = type_t::makeInteger(lower, upper);
    EXPECT_EQ(integer.getBase(), type_t::intType());
    EXPECT_EQ(integer.getRange().first, lower);
    EXPECT_EQ(integer.getRange().second, upper);
    // Equality is by identity: a second makeInteger with the same bounds is a different type.
    EXPECT_NE(integer, type_t::makeInteger(lower, upper));

    const type_t record = type_t::makeRecord(frame);
    EXPECT_EQ(record.getBase(), type_t::recordType());
    EXPECT_EQ(record.getFields(), frame);

    const type_t function = type_t::makeFunction(frame, type_t::voidType());
    EXPECT_EQ(function.getBase(), type_t::functionType());
    EXPECT_EQ(function.getParameters(), frame);
    EXPECT_EQ(function.getSub(), type_t::voidType());

    const type_t array = type_t::makeArray(upper, integer);
    EXPECT_EQ(array.getBase(), type_t::arrayType());
    EXPECT_EQ(array.getArrayLength(), upper);
    EXPECT_EQ(array.getSub(), integer);

    const type_t name = type_t::makeTypeName(record);
    EXPECT_EQ(name.getBase(), type_t::typeNameType());
    EXPECT_EQ(name.getSub(), record);

    const type_t templ = type_t::makeTemplate(frame);
    EXPECT_EQ(templ.getBase(), type_t::templateType());
    EXPECT_EQ(templ.getParameters(), frame);

    const type_t process = type_t::makeProcess(frame);
    EXPECT_EQ(process.getBase(), type_t::processType());
    EXPECT_EQ(process.getFrame(), frame);
    // A process type carries a frame but no sub type.
    EXPECT_TRUE(process.getSub().empty());
}

TEST(Type, DepthCountsNestingAsMade)
{
    const position_t at{};
    const expression_t two = expression_t::makeConstant(at, 2);
    // The numbers fit one rule: an empty type has depth 0, a type without parts 1, and anything
    // else one more than its deepest part. For example a record of {matrix 3, bool 1} is 1+3=4, a
    // function returning that record is 1+4=5, and a prefix adds nothing.
    EXPECT_EQ(type_t().getDepth(), 0);
    EXPECT_EQ(type_t::intType().getDepth(), 1);
    const type_t matrix = type_t::makeArray(two, type_t::makeArray(two, type_t::intType()));
    EXPECT_EQ(matrix.getDepth(), 3);
    EXPECT_EQ(matrix.setPrefix(true, type_t::CONSTANT).getDepth(), 3);
    EXPECT_EQ(type_t::makeTypeName(matrix).getDepth(), 4);

    frame_t fields = frame_t::makeFrame();
    fields.appendSymbol("m", matrix);
    fields.appendSymbol("b", type_t::boolType());
    const type_t record = type_t::makeRecord(fields);
    EXPECT_EQ(record.getDepth(), 4);
    EXPECT_EQ(type_t::makeRecord(frame_t::makeFrame()).getDepth(), 1);
    EXPECT_EQ(type_t::makeFunction(fields, type_t::voidType()).getDepth(), 4);
    EXPECT_EQ(type_t::makeFunction(frame_t::makeFrame(), record).getDepth(), 5);
    EXPECT_EQ(type_t::makeTemplate(fields).getDepth(), 4);
    EXPECT_EQ(type_t::makeProcess(fields).getDepth(), 4);
    // As made: a frame that grows later is not seen.
    fields.appendSymbol("deeper", type_t::makeArray(two, matrix));
    // Depth is fixed when the type is made: the added field has depth 4, which would make the
    // record 5 if depth were recomputed.
    EXPECT_EQ(record.getDepth(), 4);
}

TEST(Type, SetPrefixMakesAChangedCopy)
{
    const type_t constant = type_t::intType().setPrefix(true, type_t::CONSTANT);

    // setPrefix leaves the shared intType unchanged and answers a new, unequal type with the same
    // base.
    EXPECT_NE(constant, type_t::intType());
    EXPECT_EQ(constant.getBase(), type_t::intType());
    EXPECT_FALSE(type_t::intType().hasPrefix(type_t::CONSTANT));
    EXPECT_TRUE(constant.hasPrefix(type_t::CONSTANT));
    // True because CONSTANT alone matches the mask; the next check is false because neither
    // REFERENCE nor META is set.
    EXPECT_TRUE(constant.hasPrefix(type_t::CONSTANT | type_t::REFERENCE));
    EXPECT_FALSE(constant.hasPrefix(type_t::REFERENCE | type_t::META));

    const type_t reference = constant.setPrefix(true, type_t::REFERENCE);
    // Clearing CONSTANT on the copy keeps the REFERENCE bit and leaves the source type untouched.
    const type_t cleared = reference.setPrefix(false, type_t::CONSTANT);
    EXPECT_TRUE(reference.hasPrefix(type_t::CONSTANT));
    EXPECT_FALSE(cleared.hasPrefix(type_t::CONSTANT));
    EXPECT_TRUE(cleared.hasPrefix(type_t::REFERENCE));

    // A copy keeps the fields it was made from.
    const expression_t size = expression_t::makeConstant(position_t{}, 3);
    const type_t array = type_t::makeArray(size, type_t::clockType());
    // The prefixed copy keeps the array's base, sub type and length.
    const type_t meta = array.setPrefix(true, type_t::META);
    EXPECT_EQ(meta.getBase(), type_t::arrayType());
    EXPECT_EQ(meta.getSub(), type_t::clockType());
    EXPECT_EQ(meta.getArrayLength(), size);

    const type_t urgent = type_t::locationType().setPrefix(true, type_t::URGENT);
    EXPECT_EQ(urgent.getBase(), type_t::locationType());
    EXPECT_TRUE(urgent.hasPrefix(type_t::URGENT));
    EXPECT_FALSE(urgent.hasPrefix(type_t::COMMITTED | type_t::BROADCAST));
}

TEST(Type, PrintedForm)
{
    const expression_t two = expression_t::makeConstant(position_t{}, 2);
    const type_t matrix =
        type_t::makeArray(two, type_t::makeArray(two, type_t::intType()))
            .setPrefix(true, type_t::CONSTANT);
    const type_t record = type_t::makeRecord(frame_t::makeFrame());

    struct Case {
        type_t type;
        const char* text;
    };
    // The cases show that an empty type prints "null" and that arrays print the innermost element
    // type followed by a single "[]" at any depth. A const prefix prints as "const ", the urgent
    // prefix on a channel is not printed, and records and void print "unknown".
    const Case cases[] = {
        {type_t(), "null"},
        {matrix, "const int[]"},
        {type_t::makeArray(two, type_t::clockType()), "clock[]"},
        {type_t::boolType(), "bool"},
        {type_t::channelType().setPrefix(true, type_t::URGENT), "channel"},
        {type_t::invariantType(), "invariant"},
        {type_t::guardType(), "guard"},
        {type_t::diffType(), "diff"},
        {type_t::constraintType(), "constraint"},
        {record, "unknown"},
        {type_t::makeArray(two, record), "unknown[]"},
        {type_t::voidType().setPrefix(true, type_t::CONSTANT), "const unknown"},
    };
    for (const Case& c : cases) {
        // toString and operator<< must give the same text.
        EXPECT_EQ(c.type.toString(), c.text);
        std::ostringstream out;
        out << c.type;
        EXPECT_EQ(out.str(), c.text);
    }
}

} // namespace
