#ifndef TESTS_SEARCH_PIPELINE_RECORDING_H
#define TESTS_SEARCH_PIPELINE_RECORDING_H

#include "search/pipeline/AbstractFilter.h"
#include "search/pipeline/PureSink.h"

#include <string>
#include <vector>

// The element of the test chains.
struct Item {
    int value;
};

using Log = std::vector<std::string>;

// A terminal sink that logs "<name>:<value>" for every item and answers a
// fixed result. It only looks at the item; the test keeps it.
class RecordingSink : public pipeline::PureSink<Item> {
public:
    RecordingSink(std::string name, Log* log, bool answer = true)
        : name(std::move(name)), log(log), answer(answer)
    {
    }
    bool put(Item* item) override
    {
        log->push_back(name + ":" + std::to_string(item->value));
        return answer;
    }

    std::string name;
    Log* log;
    bool answer;
};

// A filter that logs "<name>:<value>" and passes the item on.
class PassingFilter : public pipeline::AbstractFilter<Item, Item> {
public:
    PassingFilter(std::string name, Log* log) : name(std::move(name)), log(log) {}
    bool put(Item* item) override
    {
        log->push_back(name + ":" + std::to_string(item->value));
        return next->put(item);
    }

    std::string name;
    Log* log;
};

#endif
