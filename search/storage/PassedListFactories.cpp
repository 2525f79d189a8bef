/*
 * Builds the passed list kinds that option::PASSEDLISTFACTORY can name. Two of them wrap a new
 * state set in a SimplePassedList, and the bit-state list needs no set.
 */
#include "search/storage/PassedListFactories.h"

#include "search/storage/BitStatePassedList.h"
#include "search/storage/ConvexHullStateSet.h"
#include "search/storage/DBMStateSet.h"
#include "search/storage/SimplePassedList.h"

PassedList* createDBMPassedList() { return new SimplePassedList<const void*>(createDBMStateSet()); }

PassedList* createConvexHullPassedList() { return new SimplePassedList<const void*>(createConvexHullStateSet()); }

PassedList* createBitStatePassedList() { return new BitStatePassedList(); }
