#include "search/storage/PassedWaitingListFactories.h"

#include "search/storage/BitStateHashingPassedWaitingList.h"
#include "search/storage/ConvexHullStateSet.h"
#include "search/storage/DBMStateSet.h"
#include "search/storage/SimplePassedWaitingList.h"
#include "search/storage/StateOrderFactories.h"

PassedWaitingList* newSimplePassedWaitingList(StateSet<const void*>* set, int order)
{
    StateOrder<const void*>* keys = createStateOrder(order);
    if (!keys) {
        delete set;
        return nullptr;
    }
    return new SimplePassedWaitingList<const void*>(set, keys);
}

PassedWaitingList* newBitStateHashingPassedWaitingList(StateSet<const void*>* set, int order)
{
    StateOrder<BitKey>* keys = createPairStateOrder(order);
    if (!keys) {
        delete set;
        return nullptr;
    }
    return new BitStateHashingPassedWaitingList<const void*>(set, keys);
}

PassedWaitingList* createSimplePassedWaitingList(int order, int kind)
{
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
