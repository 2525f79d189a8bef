/*
 * Pairs a state set with a waiting order to make a passed-waiting list. The simple list orders
 * keys of the set's own type, and the bit-state hashing list orders BitKey keys from a pair order.
 * When no order exists for the number, the factory answers null and the unique_ptr frees the set.
 */
#include "search/storage/PassedWaitingListFactories.h"

#include "search/storage/BitStateHashingPassedWaitingList.h"
#include "search/storage/ConvexHullStateSet.h"
#include "search/storage/DBMStateSet.h"
#include "search/storage/SimplePassedWaitingList.h"
#include "search/storage/StateOrderFactories.h"

#include <memory>

PassedWaitingList* newSimplePassedWaitingList(StateSet<const void*>* set, int order)
{
    // Owned here until the list takes them (its memory is had first).
    std::unique_ptr<StateSet<const void*>> ownedSet(set);
    std::unique_ptr<StateOrder<const void*>> keys(createStateOrder(order));
    if (!keys)
        return nullptr;
    return new SimplePassedWaitingList<const void*>(ownedSet.release(), keys.release());
}

PassedWaitingList* newBitStateHashingPassedWaitingList(StateSet<const void*>* set, int order)
{
    std::unique_ptr<StateSet<const void*>> ownedSet(set);
    // The bit-state hashing list's order holds BitKey keys, so it takes a pair order and not
    // createStateOrder.
    std::unique_ptr<StateOrder<BitKey>> keys(createPairStateOrder(order));
    if (!keys)
        return nullptr;
    return new BitStateHashingPassedWaitingList<const void*>(ownedSet.release(), keys.release());
}

PassedWaitingList* createSimplePassedWaitingList(int order, int kind)
{
    // For an unknown kind no set is ever made, so there is nothing to free.
    switch (kind) {
    case 0:
        return newSimplePassedWaitingList(createDBMStateSet(), order);
    case 1:
        return newSimplePassedWaitingList(createConvexHullStateSet(), order);
    default:
        return nullptr;
    }
}

PassedWaitingList* createBitStateHashingPassedWaitingList(int order)
{
    return newBitStateHashingPassedWaitingList(createDBMStateSet(), order);
}
