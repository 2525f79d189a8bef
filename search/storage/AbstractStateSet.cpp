#include "search/storage/AbstractStateSet.h"

#include "search/storage/StateHash.h"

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

int AbstractStateSet::insert(GlobalState* state, bool wantKey, Key* key, bool mark)
{
    markInProgress_ = mark;
    pendingForward_ = nullptr;
    const uint32_t hash = hashDiscrete(state);

    // walkLink_ points at the entry being compared, so that taking it out
    // as dominated needs no search of the chain.
    for (walkLink_ = table_.slot(hash);;) {
        while (*walkLink_ && (*walkLink_)->hash != hash)
            walkLink_ = &(*walkLink_)->next;
        Entry* entry = *walkLink_;
        if (!entry)
            break;
        int c = compare(entry, state);
        if (c == 0 || c == 1) {
            // An entry that covers the state makes the inserted state
            // redundant: nothing is stored, so nothing is forwarded.
            walkLink_ = nullptr;
            pendingForward_ = nullptr;
            if (markInProgress_)
                entry->set(Entry::MARKED);
            if (c == 1)
                return 0;
            if (entry->has(Entry::LOCKED) || !wantKey)
                return NEW;
            return handOut(entry, key);
        }
        // A dominated entry left the chain: the link now reaches the next.
        if (*walkLink_ == entry)
            walkLink_ = &entry->next;
    }
    walkLink_ = nullptr;

    Entry* entry = makeEntry(state);
    entry->hash = hash;
    entry->set(Entry::STORED);
    if (markInProgress_)
        entry->set(Entry::MARKED);
    table_.insert(entry);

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

void AbstractStateSet::removeDominated(Entry* entry)
{
    entry->unset(Entry::STORED);
    if (walkLink_ && *walkLink_ == entry)
        table_.unlink(walkLink_);
    else
        table_.remove(entry);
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
        table_.remove(entry);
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
    for (uint32_t bucket = 0; bucket < table_.bucketCount(); ++bucket) {
        Entry* entry = table_.takeChain(bucket);
        while (entry) {
            Entry* next = entry->next;
            if (entry->has(Entry::MARKED) || entry->has(Entry::LOCKED))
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
