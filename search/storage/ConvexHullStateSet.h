#ifndef SEARCH_STORAGE_CONVEX_HULL_STATE_SET_H
#define SEARCH_STORAGE_CONVEX_HULL_STATE_SET_H

#include "search/storage/AbstractStateSet.h"
#include "search/storage/EntryPool.h"

#include <cstddef>

// Keeps one full state per discrete part (locations and integer values)
// and widens its zone to the convex hull of every zone offered with that
// part: an over-approximation. Offering a state whose zone is not
// included in the stored one enlarges the stored zone (the offered
// state's zone becomes the hull too) and counts as new; the enlarged
// entry is handed out again when it is not locked, so that it is explored
// anew. Entries are never taken out as dominated. insertOnPath answers
// WIDENED when the state's zone became a hull larger than the one offered.
//
// A search over the set ends: a zone only grows, and only within the
// finite set of zones the extrapolation leaves (a hull takes the larger of
// each pair of bounds), so an entry is enlarged finitely often. Without
// the front rule there is one entry per discrete part; with it a part
// gets further entries only while all of its entries are on the path,
// whose height the loop test bounds (BackFrontFilter).
//
// Key: option::SYSTEM (the System), needed before the first insert; the
// state layout must not change afterwards.
class ConvexHullStateSet : public AbstractStateSet {
public:
    ConvexHullStateSet();

    void setProperty(const char* key, void* value) override;
    int insertOnPath(GlobalState* state, Key* key) override;
    // Copies the stored state (locations, zone, values, trace id and store
    // flag) into the caller's state.
    void retrieve(Key key, GlobalState* state) override;
    StateSet* clone() const override;

    const EntryPool& pool() const { return pool_; }

protected:
    StateSetEntry* makeEntry(const GlobalState* state) override;
    void freeEntry(StateSetEntry* entry) override;
    int compare(StateSetEntry* entry, GlobalState* state, const uint64_t* summary) override;

private:
    explicit ConvexHullStateSet(size_t entryUnits);

    static GlobalState* stateOf(StateSetEntry* entry);

    EntryPool pool_;
    size_t entryUnits_ = 0;
    // compare made the offered state's zone a hull larger than it was.
    bool widened_ = false;
};

// A new empty ConvexHullStateSet.
StateSet<const void*>* createConvexHullStateSet();

#endif
