#ifndef SEARCH_PIPELINE_OBSERVABLE_FILTER_H
#define SEARCH_PIPELINE_OBSERVABLE_FILTER_H

#include "search/pipeline/AbstractFilter.h"

namespace pipeline {

// Passes elements on to `next` and lets an observer act before and after
// each put. The observer must be set and the filter connected before the
// first put.
template <class T>
class ObservableFilter : public AbstractFilter<T, T> {
public:
    // Not deleted through this interface: the observer is also a stage
    // owned elsewhere.
    class Observer {
    public:
        // Whether the element may pass; on false it is not passed on.
        virtual bool before(T* element) = 0;
        // Given next's result; its answer is the filter's result.
        virtual bool after(bool result) = 0;

    protected:
        ~Observer() = default;
    };

    explicit ObservableFilter(Observer* observer = nullptr) : observer(observer) {}

    // False without passing the element on when the observer rejects it;
    // the filter itself never releases an element.
    bool put(T* element) override
    {
        if (!observer->before(element))
            return false;
        return observer->after(this->next->put(element));
    }

    void setObserver(Observer* watcher) { observer = watcher; }

protected:
    Observer* observer;
};

} // namespace pipeline

#endif
