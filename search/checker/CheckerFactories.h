#ifndef SEARCH_CHECKER_CHECKER_FACTORIES_H
#define SEARCH_CHECKER_CHECKER_FACTORIES_H

#include "base/Handle.h"
#include "model/system/System.h"
#include "parser/parsed/expression.h"
#include "search/Options.h"
#include "search/storage/PassedList.h"
#include "search/storage/PassedWaitingList.h"

// The factories the checker hands to the search stages for their state
// stores (option::PWLISTFACTORY, option::PASSEDLISTFACTORY). They take no
// arguments and read process-wide settings instead.

// Copies the options the factories read.
void setFactoryOptions(const Options& options);
// The model whose progress measures a sweep-line list uses; held counted
// (null releases it).
void setCurrentSystem(base::Handle<System> system);

// By the representation and the order: order 0 a queue, 1 or 2 a stack;
// representation 0 or 1 over zones (1: "old-zolvex:REDUCE" set), 2 by
// bit-state hashing, 3 over convex hulls; sweep-line lists with that
// setting for 0, 1 and 3. Throws Bug "Representation not supported" for a
// representation of 4 or more (the bit 16 included), else Bug "Order not
// supported" for any other order, else the first for a negative
// representation.
PassedWaitingList* createPassedWaitingList();
// Representation 0 or 1 over zones (1: reduced), 2 bit-state, 3 over
// convex hulls; Bug "Representation not supported" otherwise.
PassedList* createPassedList();

// Whether the expression or any sub-expression is `deadlock`.
bool containsDeadlock(const VEKT::expression_t& expression);

#endif
