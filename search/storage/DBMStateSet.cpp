/*
 * Each state is stored compactly in one pool block. The block holds the entry header, the trace
 * id, and a cost word only when the cost is not 0. Then come the 16-bit location ids, packed two
 * per word, the integer and meta values, and the zone in region::pack's encoding. The cost of the
 * state being inserted, or of the one leaving the path, is held in cost_ for makeEntry and
 * compare. Zone signatures serve as the summaries, so a walk through a hash group can tell compare
 * which relations are still possible.
 */
#include "search/storage/DBMStateSet.h"

#include "dbm/dbm.h"
#include "dbm/encoded.h"
#include "dbm/signature.h"
#include "model/tables/ClockInfo.h"
#include "model/system/System.h"
#include "model/tables/VariableInfo.h"
#include "search/OptionKeys.h"
#include "search/storage/StoreStatistics.h"

#include <cstring>

using Entry = StateSetEntry;

namespace {

constexpr uint32_t headerWords = sizeof(Entry) / sizeof(uint32_t);
static_assert(sizeof(Entry) % sizeof(uint32_t) == 0);

// Pool units: the header's link stays aligned.
constexpr size_t unitBytes = alignof(Entry) > 8 ? alignof(Entry) : 8;

const uint32_t* wordsOf(const Entry* entry) { return reinterpret_cast<const uint32_t*>(entry); }

// After the header: the trace id, the cost (when not 0) and the payload.
constexpr uint32_t traceIdAt = headerWords;

int32_t& traceIdOf(Entry* entry) { return reinterpret_cast<int32_t*>(entry)[traceIdAt]; }
int32_t traceIdOf(const Entry* entry) { return reinterpret_cast<const int32_t*>(entry)[traceIdAt]; }
int32_t costOf(const Entry* entry)
{
    return entry->has(Entry::HAS_COST) ? reinterpret_cast<const int32_t*>(entry)[traceIdAt + 1] : 0;
}
// The first word after the trace id and the cost.
uint32_t payloadStart(const Entry* entry) { return traceIdAt + 1 + (entry->has(Entry::HAS_COST) ? 1 : 0); }

} // namespace

// The base only keeps this address and reads the pool from the first insert on, so pool_ need not
// be built yet.
DBMStateSet::DBMStateSet() : AbstractStateSet(&pool_), pool_(unitBytes) {}

DBMStateSet::DBMStateSet(const Layout& layout)
    : AbstractStateSet(&pool_), layout_(layout), scratch_(size_t(layout.dimension) * layout.dimension), pool_(unitBytes)
{
}

StateSet<const void*>* createDBMStateSet() { return new DBMStateSet(); }

StateSet<const void*>* DBMStateSet::clone() const { return new DBMStateSet(layout_); }

void DBMStateSet::setProperty(const char* key, void* value)
{
    if (key == option::SYSTEM && value) {
        const auto* system = static_cast<const System*>(value);
        layout_.processes = uint32_t(system->getProcessCount());
        // Two 16-bit ids go in a word, rounded up: 3 processes give (6 + 3) / 4 = 2 words, with
        // one half left zero.
        layout_.locationWords = (2 * layout_.processes + 3) / 4;
        layout_.integers = uint32_t(VariableInfo::integers().size());
        layout_.metas = uint32_t(VariableInfo::metas().size());
        layout_.dimension = uint32_t(ClockInfo::size());
        // This is one dimension-by-dimension matrix that a stored zone is decoded into, for
        // summarise and compare.
        scratch_.assign(size_t(layout_.dimension) * layout_.dimension, 0);
    } else if (key == option::REDUCE && value) {
        layout_.reduce = *static_cast<const bool*>(value);
    }
}

int DBMStateSet::insert(GlobalState* state, bool wantKey, Key* key, bool mark)
{
    // makeEntry and compare read cost_, so it must be set before the base walk.
    cost_ = GlobalState::getCost(state);
    ++storeStatistics().inserts;
    return AbstractStateSet::insert(state, wantKey, key, mark);
}

void DBMStateSet::leavePath(Key key, GlobalState* state)
{
    // The compares of takeOutIncluded weigh stored costs against the cost of the state leaving the
    // path.
    cost_ = GlobalState::getCost(state);
    // This must run before the base leavePath, which clears KEPT, the flag that lets this walk go
    // on past the entry itself.
    takeOutIncluded(resolve(key), state);
    AbstractStateSet::leavePath(key, state);
}

uint64_t DBMStateSet::summarise(const GlobalState* state)
{
    return dbm_signature(state->getZone()->bounds(), layout_.dimension);
}

uint64_t DBMStateSet::summarise(const Entry* entry)
{
    dbm_read_encoded(scratch_.data(), zoneOf(entry));
    return dbm_signature(scratch_.data(), layout_.dimension);
}

const uint32_t* DBMStateSet::zoneOf(const Entry* entry) const
{
    // With a header of h words and a cost, the zone starts at h + 2 + locationWords + integers +
    // metas, the same offset makeEntry gives pack.
    return wordsOf(entry) + payloadStart(entry) + layout_.locationWords + layout_.integers + layout_.metas;
}

uint32_t* DBMStateSet::allocateWords(uint32_t words, void* set)
{
    auto* self = static_cast<DBMStateSet*>(set);
    size_t units = self->pool_.unitsFor(size_t(words) * sizeof(uint32_t));
    // makeEntry stores this count in the flags, so that freeEntry gives back exactly the units
    // taken.
    self->lastUnits_ = uint32_t(units);
    return static_cast<uint32_t*>(self->pool_.allocate(units));
}

Entry* DBMStateSet::makeEntry(const GlobalState* state)
{
    const bool hasCost = cost_ != 0;
    const uint32_t payload = traceIdAt + 1 + (hasCost ? 1 : 0);
    const uint32_t integersAt = payload + layout_.locationWords;
    const uint32_t metasAt = integersAt + layout_.integers;
    const uint32_t zoneAt = metasAt + layout_.metas;
    // The block returned holds the encoded zone from word zoneAt on, and the words before it are
    // filled below.
    uint32_t* words = region::pack(state->getZone(), layout_.reduce, true, this, allocateWords, nullptr, zoneAt);

    auto* entry = reinterpret_cast<Entry*>(words);
    entry->next = nullptr;
    entry->hash = 0;
    // The unit count goes into the flags above sizeShift, with every other flag clear.
    entry->flags = lastUnits_ << Entry::sizeShift;
    if (hasCost) {
        entry->set(Entry::HAS_COST);
        // Entries of cost 0 spend no word on it, and costOf then answers 0.
        words[traceIdAt + 1] = uint32_t(cost_);
    }
    if (state->getStoreFlag())
        entry->set(Entry::KEEP);
    traceIdOf(entry) = state->getTraceId();

    // The 16-bit ids fill the location words; an odd count leaves a zero
    // half.
    auto* ids = reinterpret_cast<uint16_t*>(words + payload);
    const uint32_t* locations = state->discreteWords();
    for (uint32_t p = 0; p < layout_.processes; ++p)
        ids[p] = uint16_t(locations[p]);
    // With 3 processes the ids fill halves 0 to 2, and half 3 is zeroed so the last word holds no
    // stray bits.
    if (layout_.processes % 2)
        ids[layout_.processes] = 0;
    std::memcpy(words + integersAt, state->getIntegers()->values(), layout_.integers * sizeof(uint32_t));
    std::memcpy(words + metasAt, state->getMetas()->values(), layout_.metas * sizeof(uint32_t));
    return entry;
}

void DBMStateSet::freeEntry(Entry* entry)
{
    if (entry)
        pool_.deallocate(entry, entry->size());
}

bool DBMStateSet::sameDiscrete(const Entry* entry, const GlobalState* state) const
{
    const uint32_t* words = wordsOf(entry) + payloadStart(entry);
    const uint32_t* discrete = state->discreteWords();
    // The integer values are compared first as one block, and the location ids one by one after.
    if (std::memcmp(words + layout_.locationWords, discrete + layout_.processes + 1,
                    layout_.integers * sizeof(uint32_t)) != 0)
        return false;
    const auto* ids = reinterpret_cast<const uint16_t*>(words);
    for (uint32_t p = 0; p < layout_.processes; ++p)
        if (ids[p] != discrete[p])
            return false;
    return true;
}

int DBMStateSet::compare(Entry* entry, GlobalState* state, const uint64_t* summary)
{
    if (!sameDiscrete(entry, state))
        return 2;
    ++storeStatistics().compared;
    // The signatures narrow the relations that can hold.
    const int possible = summary ? dbm_signature_relation(offeredSummary(), *summary) : DBM_EQUAL;
    const uint32_t* zone = zoneOf(entry);
    const dbm_bound_t* bounds = state->getZone()->bounds();
    const int mine = cost_;
    const int stored = costOf(entry);
    // An included and an equal zone mean the same when the state costs no
    // less: the encoded inclusion test may then answer before decoding.
    const int r = dbm_relation_encoded_within(bounds, layout_.dimension, zone, scratch_.data(), possible,
                                              mine >= stored);
    switch (r) {
    case DBM_SUPERSET:
        // The offered state includes the entry's zone and costs no more, so the entry is taken
        // out; the walk goes on, with an answer of 2.
        if (stored >= mine)
            removeDominated(entry);
        return 2;
    case DBM_SUBSET:
        // A cheaper state is kept, even though its zone lies within the entry's.
        return mine < stored ? 2 : 1;
    case DBM_EQUAL:
        if (mine >= stored)
            return 1;
        // The zones are equal but the offer is cheaper: a cost of 3 against a stored 5 takes the
        // entry out, and the state is stored.
        removeDominated(entry);
        return 2;
    default:
        return 2;
    }
}

void DBMStateSet::retrieve(Key key, GlobalState* state)
{
    const Entry* entry = resolve(key);
    const uint32_t* words = wordsOf(entry) + payloadStart(entry);
    const auto* ids = reinterpret_cast<const uint16_t*>(words);
    uint32_t* locations = state->discreteWords();
    for (uint32_t p = 0; p < layout_.processes; ++p)
        locations[p] = ids[p];
    words += layout_.locationWords;
    std::memcpy(state->getIntegers()->values(), words, layout_.integers * sizeof(uint32_t));
    words += layout_.integers;
    std::memcpy(state->getMetas()->values(), words, layout_.metas * sizeof(uint32_t));
    words += layout_.metas;
    // The zone is read last, from the words after the metas, in the same place zoneOf finds it.
    region::unpack(state->getZone(), words);
    state->setTraceId(traceIdOf(entry));
    // KEEP, set in makeEntry from the store flag, is turned back into that flag.
    state->setStoreFlag(entry->has(Entry::KEEP) ? 1 : 0);
}
