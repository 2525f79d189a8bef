#ifndef SEARCH_STORAGE_DBM_STATE_SET_H
#define SEARCH_STORAGE_DBM_STATE_SET_H

#include "dbm/bound.h"
#include "search/storage/AbstractStateSet.h"
#include "search/storage/EntryPool.h"

#include <cstdint>
#include <vector>

// Stores every state as one packed record from a pool: the header, the
// trace id, the cost (only when not 0), the location ids as 16-bit words,
// the integer and meta values and the encoded zone (in minimal form when
// reduce is set). A state's summary is its zone's signature
// (dbm/signature.h): where the index groups a hash, it rules out most
// unrelated stored zones before their discrete part or zone is looked at. Only maximal zones are kept: a state covered by a stored
// one of the same locations and integer values (meta values are ignored)
// is not new, and a stored zone that the new state's zone includes is
// taken out as dominated. With a cost function a state only covers one of
// no lower cost.
//
// Keys: option::SYSTEM (the System; needed before the first insert: the
// process count, the variable tables and ClockInfo are read then and must
// not change afterwards) and option::REDUCE (pointer to a bool, true by
// default).
class DBMStateSet : public AbstractStateSet {
public:
    DBMStateSet();

    void setProperty(const char* key, void* value) override;
    int insert(GlobalState* state, bool wantKey, Key* key, bool mark) override;
    // The entries that the state leaving the path includes are taken out.
    void leavePath(Key key, GlobalState* state) override;
    void retrieve(Key key, GlobalState* state) override;
    StateSet* clone() const override;

    // 32-bit words holding the 16-bit location ids.
    uint32_t locationWords() const { return layout_.locationWords; }
    const EntryPool& pool() const { return pool_; }

protected:
    uint64_t summarise(const GlobalState* state) override;
    uint64_t summarise(const StateSetEntry* entry) override;
    StateSetEntry* makeEntry(const GlobalState* state) override;
    void freeEntry(StateSetEntry* entry) override;
    int compare(StateSetEntry* entry, GlobalState* state, const uint64_t* summary) override;

private:
    struct Layout {
        uint32_t processes = 0;
        uint32_t locationWords = 0;
        uint32_t integers = 0;
        uint32_t metas = 0;
        uint32_t dimension = 0;
        bool reduce = true;
    };

    explicit DBMStateSet(const Layout& layout);

    // Same locations and integer values.
    bool sameDiscrete(const StateSetEntry* entry, const GlobalState* state) const;
    // The encoded zone of an entry.
    const uint32_t* zoneOf(const StateSetEntry* entry) const;
    static uint32_t* allocateWords(uint32_t words, void* set);

    Layout layout_;
    std::vector<dbm_bound_t> scratch_;
    EntryPool pool_;
    // The cost of the state being inserted.
    int cost_ = 0;
    // Units of the block allocateWords handed out last.
    uint32_t lastUnits_ = 0;
};

// A new empty DBMStateSet.
StateSet<const void*>* createDBMStateSet();

#endif
