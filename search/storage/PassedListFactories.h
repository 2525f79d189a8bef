#ifndef SEARCH_STORAGE_PASSED_LIST_FACTORIES_H
#define SEARCH_STORAGE_PASSED_LIST_FACTORIES_H

#include "search/storage/PassedList.h"

// The values of option::PASSEDLISTFACTORY: each makes a new list.

// Over a new DBMStateSet (plain and minimal zones).
PassedList* createDBMPassedList();
// Over a new ConvexHullStateSet.
PassedList* createConvexHullPassedList();
// A new BitStatePassedList.
PassedList* createBitStatePassedList();

#endif
