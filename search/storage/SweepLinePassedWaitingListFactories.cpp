/*
 * Builds sweep-line passed-waiting lists: picks a key order by number, turns each progress entry
 * into an expression, and gives the order, the set and the expressions to a new
 * SweepLinePassedWaitingList, which owns them. createSweepLinePassedWaitingList only picks the set
 * by kind.
 */
#include "search/storage/SweepLinePassedWaitingListFactories.h"

#include "search/storage/ConvexHullStateSet.h"
#include "search/storage/DBMStateSet.h"
#include "search/storage/ProgressExpression.h"
#include "search/storage/StateOrderFactories.h"
#include "search/storage/SweepLinePassedWaitingList.h"

#include <memory>

StateOrder<const void*>* createSweepLineStateOrder(int order) { return createStateOrder(order); }

PassedWaitingList* newSweepLinePassedWaitingList(int order, StateSet<const void*>* set,
                                                 const std::vector<System::ProgressMeasure>& entries)
{
    // Owned here until the list takes them (its memory is had first).
    std::unique_ptr<StateSet<const void*>> ownedSet(set);
    std::unique_ptr<StateOrder<const void*>> keys(createSweepLineStateOrder(order));
    // Returning here lets ownedSet destroy the set.
    if (!keys)
        return nullptr;
    std::vector<ExpressionHandle> progress;
    progress.reserve(entries.size());
    for (const System::ProgressMeasure& entry : entries)
        progress.push_back(makeProgressExpression(entry));
    return new SweepLinePassedWaitingList<const void*>(keys.release(), ownedSet.release(), std::move(progress));
}

PassedWaitingList* createSweepLinePassedWaitingList(int order, int kind,
                                                    const std::vector<System::ProgressMeasure>& entries)
{
    switch (kind) {
    case 0:
        // For an unknown order the callee returns null, with this new set already destroyed.
        return newSweepLinePassedWaitingList(order, createDBMStateSet(), entries);
    case 1:
        return newSweepLinePassedWaitingList(order, createConvexHullStateSet(), entries);
    default:
        return nullptr;
    }
}
