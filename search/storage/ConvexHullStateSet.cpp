/*
 * Each entry is one pool block: a header, padding up to the state alignment, then a full copy of
 * the state. compare works on the state inside that block and never takes an entry out. It either
 * finds the offered state covered or grows the stored zone. insertOnPath wraps the base walk with
 * a flag that compare raises when it forms a hull.
 */
#include "search/storage/ConvexHullStateSet.h"

#include "dbm/dbm.h"
#include "model/system/System.h"
#include "search/OptionKeys.h"

#include <new>

using Entry = StateSetEntry;

namespace {

// The state starts on the pool's alignment, right after the header.
constexpr size_t stateOffset = (sizeof(Entry) + System::stateAlignment - 1) / System::stateAlignment *
                               System::stateAlignment;

} // namespace

ConvexHullStateSet::ConvexHullStateSet() : pool_(System::stateAlignment) {}

ConvexHullStateSet::ConvexHullStateSet(size_t entryUnits) : pool_(System::stateAlignment), entryUnits_(entryUnits)
{
}

StateSet<const void*>* createConvexHullStateSet() { return new ConvexHullStateSet(); }

StateSet<const void*>* ConvexHullStateSet::clone() const { return new ConvexHullStateSet(entryUnits_); }

void ConvexHullStateSet::setProperty(const char* key, void* value)
{
    // Every block takes this many units, so option::SYSTEM must come before the first makeEntry;
    // freeEntry gives back the same count.
    if (key == option::SYSTEM && value)
        entryUnits_ = pool_.unitsFor(stateOffset + static_cast<const System*>(value)->getStateBytes());
}

int ConvexHullStateSet::insertOnPath(GlobalState* state, Key* key)
{
    // compare only ever sets the flag, so it is cleared before each walk.
    widened_ = false;
    const int answer = AbstractStateSet::insertOnPath(state, key);
    return widened_ ? answer | WIDENED : answer;
}

GlobalState* ConvexHullStateSet::stateOf(Entry* entry)
{
    return std::launder(reinterpret_cast<GlobalState*>(reinterpret_cast<char*>(entry) + stateOffset));
}

Entry* ConvexHullStateSet::makeEntry(const GlobalState* state)
{
    void* block = pool_.allocate(entryUnits_);
    auto* entry = new (block) Entry{nullptr, 0, 0};
    state->cloneInto(static_cast<char*>(block) + stateOffset);
    return entry;
}

void ConvexHullStateSet::freeEntry(Entry* entry)
{
    if (entry)
        pool_.deallocate(entry, entryUnits_);
}

int ConvexHullStateSet::compare(Entry* entry, GlobalState* state, const uint64_t*)
{
    GlobalState* stored = stateOf(entry);
    if (!stored->equalsDiscrete(state))
        return 2;
    Region* mine = state->getZone();
    Region* kept = stored->getZone();
    switch (region::relation(mine, kept)) {
    // Here the stored zone takes the offered one, and the entry counts as enlarged.
    case 1:
        region::copyTo(mine, kept);
        return 0;
    case 2:
    case 3:
        return 1;
    default:
        // Otherwise the stored zone grows to the hull, and the offered state gets the hull too.
        dbm_convex_hull(kept->bounds(), mine->bounds(), kept->dimension());
        region::copyTo(kept, mine);
        widened_ = true;
        return 0;
    }
}

void ConvexHullStateSet::retrieve(Key key, GlobalState* state) { state->copy(stateOf(resolve(key))); }
