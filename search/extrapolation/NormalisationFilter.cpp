/*
 * Builds the normalisation extrapolation as an inner chain of filters and passes states into it.
 * setProperty keeps the property's constants and the system for start, and forwards every key to
 * CompoundFilter. start assembles the chain back to front (basic norm, then an optional split,
 * then active clock reduction), so each new stage connects to the head built before it. put hands
 * each state to the outermost stage.
 */
#include "search/extrapolation/NormalisationFilter.h"

#include "base/Exceptions.h"
#include "search/OptionKeys.h"
#include "search/extrapolation/ActiveClockReductionFilter.h"
#include "search/extrapolation/BasicNormFilter.h"
#include "search/extrapolation/SplitFilter.h"

#include <vector>

void NormalisationFilter::setProperty(const char* key, void* value)
{
    // Keys are compared by pointer, so callers must pass the option constants themselves.
    if (key == option::EXPRESSION_INFO)
        info_ = *static_cast<const NormalisationInfo*>(value);
    else if (key == option::SYSTEM)
        system_ = static_cast<System*>(value);
    CompoundFilter::setProperty(key, value);
}

void NormalisationFilter::start()
{
    if (!system_)
        throw Bug("Extrapolation started without a system");
    collection.clear();
    head_ = nullptr;

    // A copy takes in the system's invariants and guards, so info_ keeps only the property's
    // constants and a second start does not build on the first one's results.
    NormalisationInfo constants = info_;
    system_->accept(constants);

    // The innermost stage is built first because every later stage needs the current head as its
    // downstream.
    auto* extrapolate = new BasicNormFilter(constants, next);
    collection.add(extrapolate);
    head_ = extrapolate;

    const DifferenceSet& differences = constants.getDifferences();
    if (!differences.empty()) {
        // The set is sorted ascending by DifferenceOrder, so reverse iteration lists the largest i
        // first, then the largest j, then the largest raw.
        std::vector<dbm_constraint_t> largestFirst(differences.rbegin(), differences.rend());
        auto* split = new SplitFilter(std::move(largestFirst), head_);
        collection.add(split);
        head_ = split;
    }

    auto* reduction = static_cast<ActiveClockReductionFilter*>(createActiveClockReductionFilter());
    collection.add(reduction);
    reduction->setProperty(option::SYSTEM, system_.get());
    // The reduction stage gets the property's constants only, not the copy that also holds the
    // system's.
    reduction->setProperty(option::EXPRESSION_INFO, &info_);
    reduction->connect(head_);
    head_ = reduction;

    collection.start();
}

bool NormalisationFilter::put(GlobalState* state) { return head_->put(state); }

pipeline::Connectable* createNormalisationFilter() { return new NormalisationFilter; }
