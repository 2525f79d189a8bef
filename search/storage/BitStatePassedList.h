#ifndef SEARCH_STORAGE_BIT_STATE_PASSED_LIST_H
#define SEARCH_STORAGE_BIT_STATE_PASSED_LIST_H

#include "search/storage/BitTable.h"
#include "search/storage/PassedList.h"

// A passed list that keeps one bit per hash value of the whole state
// (locations, integer values and zone): two states on the same bit count
// as one, so a state may be taken for explored when it was not (an
// under-approximation). 65536 bits unless option::PASSEDSIZE (pointer to
// an int) sets another count; a count of 0 keeps no table, and every state
// is then new. The table is made by start.
class BitStatePassedList : public PassedList {
public:
    BitStatePassedList() { table_.resize(65536); }

    void start() override { table_.allocate(); }
    void setProperty(const char* key, void* value) override;
    void clear() override { table_.clear(); }
    // False when the state's bit is set; otherwise sets it, true.
    bool put(GlobalState* state) override;

    const BitTable& table() const { return table_; }

private:
    BitTable table_;
};

#endif
