#ifndef SEARCH_STORAGE_SWEEP_LINE_PASSED_WAITING_LIST_FACTORIES_H
#define SEARCH_STORAGE_SWEEP_LINE_PASSED_WAITING_LIST_FACTORIES_H

#include "model/system/System.h"
#include "search/storage/PassedWaitingList.h"
#include "search/storage/StateOrder.h"
#include "search/storage/StateSet.h"

#include <vector>

// Orders as createStateOrder: 0 a queue, 1 a stack, 2 by priority; null for
// any other order.
StateOrder<const void*>* createSweepLineStateOrder(int order);

// A SweepLinePassedWaitingList over the set and
// createSweepLineStateOrder(order), measuring by the progress entries (in
// their order, through makeProgressExpression). Takes the set also when it
// answers null, for an unknown order.
PassedWaitingList* newSweepLinePassedWaitingList(int order, StateSet<const void*>* set,
                                                 const std::vector<System::ProgressMeasure>& entries);
// kind 0: over a new DBMStateSet; 1: over a new ConvexHullStateSet; null
// for any other kind or order.
PassedWaitingList* createSweepLinePassedWaitingList(int order, int kind,
                                                    const std::vector<System::ProgressMeasure>& entries);

#endif
