#include "model/compile/ConstantCache.h"

#include "base/MemoryArena.h"

#include <new>
#include <unordered_map>

namespace {

// Made by the first getConstant and never destroyed. It and its Constants
// are allocated outside the arenas, whose models they outlive.
std::unordered_map<int, base::Handle<Constant>>* cache = nullptr;

} // namespace

base::Handle<Constant> getConstant(int value)
{
    const base::OutsideArenas outside;
    if (cache == nullptr)
        cache = new std::unordered_map<int, base::Handle<Constant>>;
    const auto [entry, inserted] = cache->try_emplace(value);
    if (inserted) {
        // An entry without its Constant goes again.
        try {
            entry->second = new Constant(value);
        } catch (...) {
            cache->erase(entry);
            throw;
        }
    }
    return entry->second;
}

void dropUnusedConstantsInPlace() noexcept
{
    if (cache == nullptr)
        return;
    auto& constants = *cache;
    for (auto entry = constants.begin(); entry != constants.end();) {
        if (!entry->second || entry->second->referenceCount() == 1)
            entry = constants.erase(entry);
        else
            ++entry;
    }
}

void dropUnusedConstants() noexcept
{
    if (cache == nullptr)
        return;
    dropUnusedConstantsInPlace();
    // Fewer buckets when there is memory for them; the old ones otherwise.
    const base::OutsideArenas outside;
    try {
        cache->rehash(0);
    } catch (const std::bad_alloc&) {
    }
}
