/*
 * Hands out one function-local static, built on the first call.
 */
#include "search/storage/StoreStatistics.h"

StoreStatistics& storeStatistics()
{
    static StoreStatistics statistics;
    return statistics;
}
