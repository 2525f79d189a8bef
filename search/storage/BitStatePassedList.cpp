/*
 * Each state is tested against its bit in the table and marks it on first sight;
 * option::PASSEDSIZE changes the bit count.
 */
#include "search/storage/BitStatePassedList.h"

#include "search/OptionKeys.h"
#include "search/storage/StateHash.h"

void BitStatePassedList::setProperty(const char* key, void* value)
{
    if (key == option::PASSEDSIZE && value)
        table_.resize(uint32_t(*static_cast<const int*>(value)));
}

bool BitStatePassedList::put(GlobalState* state)
{
    // Without a table (a count of 0, or before start) every state counts as new.
    if (!table_.exists())
        return true;
    uint32_t bit = table_.bitOf(hashWithZone(state));
    if (table_.test(bit))
        return false;
    table_.set(bit);
    return true;
}
