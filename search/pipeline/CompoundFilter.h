#ifndef SEARCH_PIPELINE_COMPOUND_FILTER_H
#define SEARCH_PIPELINE_COMPOUND_FILTER_H

#include "search/pipeline/AbstractFilter.h"
#include "search/pipeline/ConnectableCollection.h"

namespace pipeline {

// A filter built from an inner chain whose stages `collection` owns and
// deletes with the filter. start, finish and setProperty reach every
// member in collection order (the member added last first); a subclass
// that reads keys itself does so before calling setProperty here. put is
// the subclass's; connect stores next, and a subclass that must wire its
// inner chain's end overrides it.
template <class A, class B>
class CompoundFilter : public AbstractFilter<A, B> {
public:
    void start() override { collection.start(); }
    void finish() override { collection.finish(); }
    void setProperty(const char* key, void* value) override { collection.setProperty(key, value); }

    bool put(A* element) override = 0;

protected:
    ConnectableCollection collection;
};

} // namespace pipeline

#endif
