#include "search/reachability/QueryFilter.h"

#include "base/Exceptions.h"
#include "model/state/Region.h"
#include "model/tables/Verbose.h"
#include "search/OptionKeys.h"

#include <iostream>
#include <memory>

namespace {

bool holds(const Conjunction& conjunction, GlobalState& state)
{
    try {
        for (const TCTLExpressionHandle& term : conjunction)
            if (!term->evaluate(state))
                return false;
        return true;
    } catch (const CannotEvaluateExpression& e) {
        if (isVerbose())
            std::cerr << "Cannot evaluate property: " << e.what() << '\n';
        return false;
    }
}

struct RegionDeleter {
    void operator()(Region* r) const { region::destroy(r); }
};

} // namespace

void QueryFilter::setProperty(const char* key, void* value)
{
    if (key != option::EXPRESSION)
        return;
    conjunctions_.clear();
    static_cast<TCTLExpression*>(value)->toDNF(conjunctions_);
}

bool QueryFilter::put(GlobalState* state)
{
    try {
        const size_t n = conjunctions_.size();
        if (n > 1) {
            std::unique_ptr<Region, RegionDeleter> saved(region::clone(state->getZone()));
            for (size_t k = 0; k + 1 < n; ++k) {
                if (holds(conjunctions_[k], *state))
                    next->put(state);
                region::copyTo(saved.get(), state->getZone());
            }
        }
        if (n > 0 && holds(conjunctions_[n - 1], *state))
            next->put(state);
    } catch (...) {
        state->release();
        throw;
    }
    state->release();
    return true;
}

pipeline::Connectable* createQueryFilter()
{
    return new QueryFilter();
}
