/*
 * Checks that a ConnectableCollection broadcasts start, setProperty and finish to its members
 * newest first and deletes them in that same order, both on clear and on its own destruction. It
 * also checks that a CompoundFilter passes keys and lifecycle calls to the collection it owns,
 * while items travel through the inner filter and an adapter back to the compound's next sink.
 * Each test compares one shared log, so the order of calls is what is checked.
 */
#include "Recording.h"

#include "search/pipeline/CompoundFilter.h"
#include "search/pipeline/ConnectableCollection.h"
#include "search/pipeline/FunctionToSinkAdapter.h"

#include <gtest/gtest.h>

namespace {

// Logs every lifecycle call as "<call> <name>", its destruction included.
class LoggingStage : public pipeline::Connectable {
public:
    LoggingStage(std::string name, Log* log) : name(std::move(name)), log(log) {}
    ~LoggingStage() override { log->push_back("delete " + name); }
    void start() override { log->push_back("start " + name); }
    void finish() override { log->push_back("finish " + name); }
    void setProperty(const char* key, void* value) override
    {
        log->push_back("set " + name);
        keys.push_back(key);
        values.push_back(value);
    }

    std::string name;
    Log* log;
    std::vector<const char*> keys;
    std::vector<void*> values;
};

TEST(ConnectableCollection, BroadcastsReachTheMemberAddedLastFirst)
{
    // The log lives outside the inner block, so it outlives the collection and also records the
    // delete entries written by the collection's destructor.
    Log log;
    {
        pipeline::ConnectableCollection collection;
        // a and c are kept only to read what they recorded; the collection deletes them, so they
        // are not touched after the block.
        auto* a = new LoggingStage("a", &log);
        auto* c = new LoggingStage("c", &log);
        collection.add(a);
        collection.add(new LoggingStage("b", &log));
        collection.add(c);

        collection.start();
        const char key[] = "some-key";
        int value = 0;
        collection.setProperty(key, &value);
        collection.finish();
        // The key is handed on as the same pointer, never as a copy.
        EXPECT_EQ(a->keys, (std::vector<const char*>{key}));
        EXPECT_EQ(c->values, (std::vector<void*>{&value}));
    }
    EXPECT_EQ(log, (Log{"start c", "start b", "start a", "set c", "set b", "set a", "finish c",
                        "finish b", "finish a", "delete c", "delete b", "delete a"}));
}

TEST(ConnectableCollection, ClearDeletesEveryMemberOnceAndLeavesItEmpty)
{
    Log log;
    pipeline::ConnectableCollection collection;
    collection.add(new LoggingStage("a", &log));
    collection.add(new LoggingStage("b", &log));
    collection.clear();
    EXPECT_EQ(log, (Log{"delete b", "delete a"}));

    log.clear();
    collection.add(new LoggingStage("c", &log));
    collection.start();
    collection.clear();
    // A second clear on the now empty collection logs nothing, so no member is deleted twice.
    collection.clear();
    EXPECT_EQ(log, (Log{"start c", "delete c"}));
}

// A compound stage in the shape the search uses: an inner filter whose
// output an adapter hands back to the compound, which passes it on to its
// own next sink. It also reads one key of its own before the broadcast.
class WrappingFilter : public pipeline::CompoundFilter<Item, Item> {
public:
    static const char* const OFFSET;

    WrappingFilter(Log* log) : log(log)
    {
        // The collection owns inner; the raw pointer is kept only so that put can hand items
        // straight to it.
        inner = new PassingFilter("inner", log);
        auto* adapter = new pipeline::FunctionToSinkAdapter<WrappingFilter, Item>(
            this, &WrappingFilter::forward);
        collection.add(inner);
        collection.add(adapter);
        collection.add(new LoggingStage("member", log));
        inner->connect(adapter);
    }

    void setProperty(const char* key, void* value) override
    {
        // Keys are compared by pointer, so only the OFFSET constant itself matches, not another
        // string with the same text.
        if (key == OFFSET)
            offset = *static_cast<int*>(value);
        // Forwarded after reading, so the members still receive every key, the offset included.
        CompoundFilter::setProperty(key, value);
    }

    bool put(Item* item) override { return inner->put(item); }

    Log* log;
    PassingFilter* inner;
    int offset = 0;

private:
    bool forward(Item* item)
    {
        // With offset 10 and an item of value 1, the sink receives 11, as the expected log shows.
        item->value += offset;
        return next->put(item);
    }
};

const char* const WrappingFilter::OFFSET = "offset";

TEST(CompoundFilter, PassesLifecycleAndKeysToItsMembersAndOwnsThem)
{
    Log log;
    // out answers false, and that answer comes back through inner and forward; out is not in the
    // collection, so it logs no lifecycle calls.
    RecordingSink out("out", &log, false);
    {
        WrappingFilter filter(&log);
        filter.connect(&out);
        int offset = 10;
        filter.setProperty(WrappingFilter::OFFSET, &offset);
        filter.start();
        Item item{1};
        EXPECT_FALSE(filter.put(&item));
        filter.finish();
        EXPECT_EQ(filter.offset, 10);
    }
    // Only the logging member writes lifecycle entries; inner and the adapter log just the item
    // passing through.
    EXPECT_EQ(log, (Log{"set member", "start member", "inner:1", "out:11", "finish member",
                        "delete member"}));
}

} // namespace
