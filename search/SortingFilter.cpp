#include "search/SortingFilter.h"

#include "search/OptionKeys.h"

void SortingFilter::setProperty(const char* key, void* value)
{
    if (key == option::PRUNING)
        keyFunction_ = reinterpret_cast<GlobalState::CostFunction>(value);
}

bool SortingFilter::put(GlobalState* state)
{
    if (!keyFunction_)
        return next->put(state);
    buffer_.emplace(keyFunction_(state), state);
    return true;
}

bool SortingFilter::before(GlobalState*) { return true; }

bool SortingFilter::after(bool result)
{
    // Taken out first, so that a put that reaches this stage again starts
    // from an empty buffer.
    std::multimap<int, GlobalState*> states;
    states.swap(buffer_);
    for (auto state = states.rbegin(); state != states.rend(); ++state)
        next->put(state->second);
    return result;
}

pipeline::Connectable* createSortingFilter() { return new SortingFilter; }
