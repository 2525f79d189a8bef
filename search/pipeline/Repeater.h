#ifndef SEARCH_PIPELINE_REPEATER_H
#define SEARCH_PIPELINE_REPEATER_H

#include "search/pipeline/Filter.h"

#include <cstddef>
#include <vector>

namespace pipeline {

// Puts every element into all the sinks connected to it, the sink
// connected last first. connect adds a sink and never replaces one.
template <class T>
class Repeater : public Filter<T, T> {
public:
    // True only when every sink answered true; every sink is called even
    // after one has answered false. True when no sink is connected.
    bool put(T* element) override
    {
        bool all = true;
        // By index, so that a sink connected during the put is not reached
        // and never invalidates the walk.
        for (std::size_t i = sinks_.size(); i > 0; --i)
            all = sinks_[i - 1]->put(element) && all;
        return all;
    }
    void connect(Sink<T>* sink) override { sinks_.push_back(sink); }

private:
    std::vector<Sink<T>*> sinks_;  // oldest first; walked from the back
};

} // namespace pipeline

#endif
