#ifndef SEARCH_STORAGE_STATE_ORDER_FACTORIES_H
#define SEARCH_STORAGE_STATE_ORDER_FACTORIES_H

#include "search/storage/StateOrder.h"

#include <utility>

// The keys of the bit-state hashing list's order: (bit, set key).
using BitKey = std::pair<unsigned int, const void*>;

// 0 a QueueOrder, 1 a StackOrder, 2 a PriorityOrder; null for any other
// order.
StateOrder<const void*>* createStateOrder(int order);
StateOrder<BitKey>* createPairStateOrder(int order);

#endif
