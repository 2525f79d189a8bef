/*
 * Tests base::Handle reference counting on base::Object: self-assignment, release by the last of
 * several handles, an assignment that frees the only owner of the new object, and copies that
 * start with their own count. Also tests the printf-style messages of the exception classes and
 * their cut at 255 characters.
 */
#include "base/Exceptions.h"
#include "base/Handle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each destruction increments the caller's counter, so a test sees how many objects were deleted.
struct Counted : base::Object {
    explicit Counted(int* destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++*destroyed; }
    int* destroyed;
};

TEST(Handle, SelfAssignmentKeepsObjectAndCount)
{
    int destroyed = 0;
    base::Handle<Counted> a(new Counted(&destroyed));
    base::Handle<Counted> b = a;
    const base::Handle<Counted>& same = a;
    // Assigning a handle to itself keeps the count at 2, for a and b.
    a = same;
    EXPECT_EQ(a->referenceCount(), 2);
    // Assigning a handle that already points to the same object leaves the count at 2.
    a = b;
    EXPECT_EQ(a->referenceCount(), 2);
    EXPECT_EQ(destroyed, 0);
}

TEST(Handle, LastOfThreeReleasesDestroysOnce)
{
    int destroyed = 0;
    {
        base::Handle<Counted> a(new Counted(&destroyed));
        {
            base::Handle<Counted> b = a;
            base::Handle<Counted> c = b;
            EXPECT_EQ(a->referenceCount(), 3);
        }
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(Handle, AssigningObjectHeldOnlyByOldObjectKeepsIt)
{
    // The new object is counted before the old one is released.
    struct Owner : base::Object {
        base::Handle<Counted> child;
    };
    int destroyed = 0;
    base::Handle<base::Object> holder(new Owner);
    Counted* child = new Counted(&destroyed);
    static_cast<Owner*>(holder.get())->child = child;
    // The Owner being released held the only handle to child. Since child is counted first, its
    // count goes 1, 2, then back to 1 when the Owner dies.
    holder = child;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(child->referenceCount(), 1);
    // A handle is a single pointer, so the count lives in the object.
    EXPECT_EQ(sizeof(base::Handle<Counted>), sizeof(void*));
}

TEST(Handle, ACopiedObjectStartsWithItsOwnCount)
{
    int destroyed = 0;
    base::Handle<Counted> original(new Counted(&destroyed));
    base::Handle<Counted> second = original;
    {
        // A copy-constructed object starts at count 1, not at the original's 2. Assignment between
        // objects keeps each count too, so only the copy is destroyed.
        base::Handle<Counted> copy(new Counted(*original));
        EXPECT_EQ(copy->referenceCount(), 1);
        *copy = *original;
        EXPECT_EQ(copy->referenceCount(), 1);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(original->referenceCount(), 2);
}

TEST(Exceptions, LongMessageIsCutTo255Characters)
{
    std::string long_text(300, 'x');
    // The 300-character argument comes out cut to 255 characters.
    Bug bug("%s", long_text.c_str());
    EXPECT_EQ(std::string(bug.what()), std::string(255, 'x'));
    RuntimeError error("Index %d out of range in %s.", 7, "VariableInfo");
    EXPECT_STREQ(error.what(), "Index 7 out of range in VariableInfo.");
    // A percent sign in the argument text is written as it is.
    CannotEvaluateExpression failure("%s", "100%");
    EXPECT_STREQ(failure.what(), "100%");
}

} // namespace
