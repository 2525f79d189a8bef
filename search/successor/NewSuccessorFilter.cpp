/*
 * Applies a Succ pair's edges to its state in place: guards first, then location moves, the
 * updates and an optional cost cut. Every exit that does not pass the pair on releases the state.
 */
#include "search/successor/NewSuccessorFilter.h"

#include "base/Exceptions.h"
#include "model/system/Transition.h"
#include "model/tables/Verbose.h"
#include "search/OptionKeys.h"

#include <iostream>

void NewSuccessorFilter::setProperty(const char* key, void* value)
{
    if (key == option::SYSTEM) {
        system_ = static_cast<System*>(value);
        // A null system clears both update expressions, so put then skips them.
        beforeUpdate_ = system_ ? system_->getBeforeUpdate() : nullptr;
        afterUpdate_ = system_ ? system_->getAfterUpdate() : nullptr;
    } else if (key == option::MINCOST) {
        costBound_ = *static_cast<const int*>(value);
    } else if (key == option::PRUNING) {
        costFunction_ = reinterpret_cast<GlobalState::CostFunction>(value);
    }
}

bool NewSuccessorFilter::put(Succ* pair)
{
    GlobalState* state = pair->first;
    const Transition* const* edges = pair->second;

    try {
        for (const Transition* const* edge = edges; *edge; ++edge) {
            // Every guard is tested before any location changes, so each guard sees the source
            // locations; the first guard that empties the zone ends the successor.
            if (!(*edge)->applyGuard(*state)) {
                state->release();
                return false;
            }
        }
    } catch (...) {
        state->release();
        throw;
    }
    // Locations move before the updates run, so the before-update expression and the assignments
    // see the target locations.
    for (const Transition* const* edge = edges; *edge; ++edge)
        state->setLocation((*edge)->getProcessIndex(), (*edge)->getTarget());

    try {
        if (beforeUpdate_)
            beforeUpdate_->evaluate(*state);
        for (const Transition* const* edge = edges; *edge; ++edge)
            (*edge)->applyAssignment(*state);
        if (afterUpdate_)
            afterUpdate_->evaluate(*state);
    } catch (const CannotEvaluateExpression& failure) {
        if (isVerbose())
            std::cerr << "State discarded: " << failure.what() << "\n";
        state->release();
        return false;
    } catch (...) {
        state->release();
        throw;
    }

    // Without a cost function the bound is never consulted; with bound 100, a cost of 100 discards
    // the state and a cost of 99 passes it on.
    if (costFunction_ && costFunction_(state) >= costBound_) {
        state->release();
        return false;
    }
    return next->put(pair);
}

pipeline::Connectable* createNewSuccessorFilter() { return new NewSuccessorFilter; }
