#include "search/storage/AbstractStateSet.h"

#include "search/storage/StateHash.h"
#include "search/storage/StoreStatistics.h"

using Entry = StateSetEntry;

class AbstractStateSet::SetEnumerator : public StateSet<const void*>::Enumerator {
public:
    explicit SetEnumerator(const StateHashTable& table) : table_(table) { advance(); }

    bool next(const void** key) override
    {
        if (!current_)
            return false;
        *key = current_;
        current_ = current_->next;
        if (!current_)
            advance();
        return true;
    }

private:
    // Moves to the head of the next non-empty bucket, or to the end.
    void advance()
    {
        while (nextBucket_ < table_.bucketCount() && !current_)
            current_ = table_.bucket(nextBucket_++);
    }

    const StateHashTable& table_;
    uint32_t nextBucket_ = 0;
    const Entry* current_ = nullptr;
};

int AbstractStateSet::handOut(Entry* entry, Key* key)
{
    entry->set(Entry::LOCKED);
    *key = entry;
    return NEW | KEYED;
}

namespace {

// Hashes met this many times on a walk that stores a new entry get a group.
constexpr uint32_t groupedFrom = 8;

} // namespace

int AbstractStateSet::insert(GlobalState* state, bool wantKey, Key* key, bool mark)
{
    markInProgress_ = mark;
    pendingForward_ = nullptr;
    const uint32_t hash = hashDiscrete(state);

    Entry** first = table_.slot(hash);
    while (*first && (*first)->hash != hash)
        first = &(*first)->next;
    HashGroupIndex::Group* group = *first && (*first)->has(Entry::INDEXED) ? groups_.find(hash) : nullptr;
    if (group)
        offeredSummary_ = summarise(state);
    uint32_t met = 0;
    int c = 2;
    Entry* covering = group ? walkGroup(*group, state, &c, &met) : walkChain(first, hash, state, &c, &met);
    if (pool_)
        storeStatistics().met += met;
    if (covering) {
        // An entry that covers the state makes the inserted state
        // redundant: nothing is stored, so nothing is forwarded.
        pendingForward_ = nullptr;
        if (markInProgress_)
            covering->set(Entry::MARKED);
        if (c == 1)
            return 0;
        if (covering->has(Entry::LOCKED) || !wantKey)
            return NEW;
        return handOut(covering, key);
    }

    Entry* entry = makeEntry(state);
    entry->hash = hash;
    entry->set(Entry::STORED);
    if (markInProgress_)
        entry->set(Entry::MARKED);
    if (group) {
        const uint32_t reference = pool_->referenceOf(entry);
        if (reference == EntryPool::noReference) {
            ungroup();
            group = nullptr;
        } else {
            entry->set(Entry::INDEXED);
            HashGroupIndex::push(*group, offeredSummary_, reference);
        }
    }
    const uint32_t buckets = table_.bucketCount();
    table_.insert(entry);
    // A grown table reversed every chain.
    if (table_.bucketCount() != buckets)
        groups_.reverseAll();
    if (!group && pool_ && met >= groupedFrom && !ungrouped_) {
        offeredSummary_ = summarise(state);
        groupEntries(hash, entry);
    }

    if (Entry* forwarded = pendingForward_) {
        pendingForward_ = nullptr;
        entry->set(Entry::LOCKED);
        forwarded->next = entry;
        forwarded->unset(Entry::LOCKED);
        forwarded->set(Entry::FORWARDED);
        return NEW;
    }
    if (wantKey)
        return handOut(entry, key);
    return NEW;
}

int AbstractStateSet::insertOnPath(GlobalState* state, Key* key)
{
    // An entry is locked exactly while it is on the path: the walk passes
    // over those, so it meets no locked entry, forwards nothing and, when
    // the state is new, hands out a key (to the new entry, or to an
    // unlocked one a convex hull enlarged).
    *key = nullptr;
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{keepDominated_ = true};
    keptDominated_ = false;
    const int answer = insert(state, true, key, false);
    if (answer & KEYED)
        resolve(*key)->set(keptDominated_ ? Entry::ON_PATH | Entry::KEPT : Entry::ON_PATH);
    return answer & NEW;
}

void AbstractStateSet::leavePath(Key key, GlobalState*)
{
    resolve(key)->unset(Entry::ON_PATH | Entry::KEPT);
    unlock(key);
}

void AbstractStateSet::takeOutIncluded(Entry* entry, GlobalState* state)
{
    if (!entry->has(Entry::STORED))
        return;
    // The walk of insert over the unlocked entries, without stopping at a
    // covering one; compare takes out those the state includes.
    markInProgress_ = false;
    pendingForward_ = nullptr;
    HashGroupIndex::Group* group = entry->has(Entry::INDEXED) ? groups_.find(entry->hash) : nullptr;
    if (group) {
        offeredSummary_ = summarise(state);
        walkGroup_ = group;
        for (uint32_t end = group->size();;) {
            const uint32_t slot = HashGroupIndex::lastRelated(*group, end, offeredSummary_);
            if (slot == HashGroupIndex::none)
                break;
            walkSlot_ = slot;
            Entry* other = entryAt(group->entries[slot]);
            if (other == entry && !entry->has(Entry::KEPT))
                break;
            const uint64_t summary = group->summaries[slot];
            if (!other->has(Entry::LOCKED))
                compare(other, state, &summary);
            end = slot;
        }
        walkGroup_ = nullptr;
    } else {
        for (walkLink_ = table_.slot(entry->hash); Entry* other = *walkLink_;) {
            if (other == entry && !entry->has(Entry::KEPT))
                break;
            if (other->hash == entry->hash && !other->has(Entry::LOCKED))
                compare(other, state, nullptr);
            if (*walkLink_ == other)
                walkLink_ = &other->next;
        }
        walkLink_ = nullptr;
    }
    // A marked entry taken out passes its mark on.
    if (markInProgress_)
        entry->set(Entry::MARKED);
    markInProgress_ = false;
}

Entry* AbstractStateSet::walkChain(Entry** link, uint32_t hash, GlobalState* state, int* result, uint32_t* met)
{
    // walkLink_ points at the entry being compared, so that taking it out
    // as dominated needs no search of the chain.
    for (walkLink_ = link;;) {
        while (*walkLink_ && (*walkLink_)->hash != hash)
            walkLink_ = &(*walkLink_)->next;
        Entry* entry = *walkLink_;
        if (!entry)
            break;
        if (entry->has(Entry::ON_PATH)) {
            walkLink_ = &entry->next;
            continue;
        }
        ++*met;
        const int c = compare(entry, state, nullptr);
        if (c == 0 || c == 1) {
            walkLink_ = nullptr;
            *result = c;
            return entry;
        }
        // A dominated entry left the chain: the link now reaches the next.
        if (*walkLink_ == entry)
            walkLink_ = &entry->next;
    }
    walkLink_ = nullptr;
    return nullptr;
}

Entry* AbstractStateSet::walkGroup(HashGroupIndex::Group& group, GlobalState* state, int* result, uint32_t* met)
{
    walkGroup_ = &group;
    // Chain order is from the last slot down; taking a dominated entry out
    // moves only the slots already walked.
    const uint32_t size = group.size();
    for (uint32_t end = size;;) {
        const uint32_t slot = HashGroupIndex::lastRelated(group, end, offeredSummary_);
        if (slot == HashGroupIndex::none)
            break;
        walkSlot_ = slot;
        Entry* entry = entryAt(group.entries[slot]);
        if (entry->has(Entry::ON_PATH)) {
            end = slot;
            continue;
        }
        const uint64_t summary = group.summaries[slot];
        const int c = compare(entry, state, &summary);
        if (c == 0 || c == 1) {
            walkGroup_ = nullptr;
            *met += size - slot;
            *result = c;
            return entry;
        }
        end = slot;
    }
    walkGroup_ = nullptr;
    *met += size;
    return nullptr;
}

void AbstractStateSet::groupEntries(uint32_t hash, Entry* offered)
{
    HashGroupIndex::Group& group = groups_.create(hash);
    for (Entry* entry = table_.chain(hash); entry; entry = entry->next) {
        if (entry->hash != hash)
            continue;
        const uint32_t reference = pool_->referenceOf(entry);
        if (reference == EntryPool::noReference) {
            ungroup();
            return;
        }
        entry->set(Entry::INDEXED);
        HashGroupIndex::push(group, entry == offered ? offeredSummary_ : summarise(entry), reference);
    }
    HashGroupIndex::reverse(group);
}

void AbstractStateSet::ungroup()
{
    groups_.dropAll([this](uint32_t reference) { entryAt(reference)->unset(Entry::INDEXED); });
    ungrouped_ = true;
}

Entry** AbstractStateSet::chainLink(const HashGroupIndex::Group& group, uint32_t slot, Entry* entry)
{
    // The chain reaches the entry from the entry before it in the group,
    // past entries of other hashes only.
    Entry** link = slot + 1 < group.size() ? &entryAt(group.entries[slot + 1])->next : table_.slot(entry->hash);
    while (*link != entry)
        link = &(*link)->next;
    return link;
}

void AbstractStateSet::takeOut(Entry* entry)
{
    if (walkLink_ && *walkLink_ == entry) {
        table_.unlink(walkLink_);
        return;
    }
    if (!entry->has(Entry::INDEXED)) {
        table_.remove(entry);
        return;
    }
    entry->unset(Entry::INDEXED);
    const bool walked =
        walkGroup_ && walkSlot_ < walkGroup_->size() && entryAt(walkGroup_->entries[walkSlot_]) == entry;
    HashGroupIndex::Group& group = walked ? *walkGroup_ : *groups_.find(entry->hash);
    const uint32_t slot = walked ? walkSlot_ : HashGroupIndex::slotOf(group, pool_->referenceOf(entry));
    table_.unlink(chainLink(group, slot, entry));
    HashGroupIndex::takeOut(group, slot);
    // A walk ends with an entry in its group or a new one pushed.
    if (group.size() == 0 && &group != walkGroup_)
        groups_.erase(entry->hash);
}

void AbstractStateSet::removeDominated(Entry* entry)
{
    // Until the new entry leaves the path it covers nothing, so the
    // entries it includes keep covering what they covered.
    if (keepDominated_) {
        keptDominated_ = true;
        return;
    }
    entry->unset(Entry::STORED);
    takeOut(entry);
    if (entry->has(Entry::MARKED))
        markInProgress_ = true;
    if (!entry->has(Entry::LOCKED))
        freeEntry(entry);
    else if (!pendingForward_)
        pendingForward_ = entry;
    // A further locked entry stays out of the table until its key is
    // unlocked.
}

Entry* AbstractStateSet::resolve(Key key)
{
    auto* entry = const_cast<Entry*>(static_cast<const Entry*>(key));
    while (entry->has(Entry::FORWARDED))
        entry = entry->next;
    return entry;
}

Entry* AbstractStateSet::resolveAndFree(Key key)
{
    auto* entry = const_cast<Entry*>(static_cast<const Entry*>(key));
    while (entry->has(Entry::FORWARDED)) {
        Entry* next = entry->next;
        freeEntry(entry);
        entry = next;
    }
    return entry;
}

void AbstractStateSet::remove(Key key)
{
    Entry* entry = resolve(key);
    if (entry->has(Entry::STORED)) {
        entry->unset(Entry::STORED);
        takeOut(entry);
    }
    if (!entry->has(Entry::LOCKED)) {
        resolveAndFree(key);
        freeEntry(entry);
    }
}

void AbstractStateSet::unlock(Key key)
{
    Entry* entry = resolveAndFree(key);
    entry->unset(Entry::LOCKED);
    if (!entry->has(Entry::STORED))
        freeEntry(entry);
}

void AbstractStateSet::clear()
{
    pendingForward_ = nullptr;
    // Putting the kept entries back reverses each chain's order among them.
    const auto kept = [](const Entry* entry) { return entry->has(Entry::MARKED) || entry->has(Entry::LOCKED); };
    groups_.keepReversed([this, &kept](uint32_t reference) { return kept(entryAt(reference)); });
    for (uint32_t bucket = 0; bucket < table_.bucketCount(); ++bucket) {
        Entry* entry = table_.takeChain(bucket);
        while (entry) {
            Entry* next = entry->next;
            if (kept(entry))
                table_.insert(entry);
            else
                freeEntry(entry);
            entry = next;
        }
    }
}

base::Handle<AbstractStateSet::Enumerator> AbstractStateSet::enumerator()
{
    return base::Handle<Enumerator>(new SetEnumerator(table_));
}
