#ifndef SEARCH_STORAGE_PASSED_WAITING_LIST_FACTORIES_H
#define SEARCH_STORAGE_PASSED_WAITING_LIST_FACTORIES_H

#include "search/storage/PassedWaitingList.h"
#include "search/storage/StateSet.h"

// Orders: 0 breadth first, 1 depth first, 2 by priority. Each factory
// takes the set it is given (also when it answers null) and answers null
// for any other order.

// A SimplePassedWaitingList over the set and createStateOrder(order).
PassedWaitingList* newSimplePassedWaitingList(StateSet<const void*>* set, int order);
// A BitStateHashingPassedWaitingList over the set and
// createPairStateOrder(order).
PassedWaitingList* newBitStateHashingPassedWaitingList(StateSet<const void*>* set, int order);

// kind 0: over a new DBMStateSet; 1: over a new ConvexHullStateSet; null
// for any other kind.
PassedWaitingList* createSimplePassedWaitingList(int order, int kind);
// Over a new DBMStateSet.
PassedWaitingList* createBitStateHashingPassedWaitingList(int order);

#endif
