/*
 * Maps an order number to a new order object, which the caller owns, once for each key type. Both
 * key types go through one template, so they share the same numbering.
 */
#include "search/storage/StateOrderFactories.h"

#include "search/storage/PriorityOrder.h"
#include "search/storage/QueueOrder.h"
#include "search/storage/StackOrder.h"

namespace {

template <class K>
StateOrder<K>* createOrder(int order)
{
    switch (order) {
    case 0:
        return new QueueOrder<K>();
    case 1:
        return new StackOrder<K>();
    case 2:
        return new PriorityOrder<K>();
    default:
        return nullptr;
    }
}

} // namespace

StateOrder<const void*>* createStateOrder(int order) { return createOrder<const void*>(order); }

StateOrder<BitKey>* createPairStateOrder(int order) { return createOrder<BitKey>(order); }
