#include "model/compile/ConstantCache.h"

#include "base/MemoryArena.h"

#include <new>
#include <unordered_map>

namespace {

// Made by the first getConstant and never destroyed. Its table is
// allocated outside the arenas, whose models it outlives; a Constant is
// allocated where the model that first asks for it is.
std::unordered_map<int, base::Handle<Constant>>* cache = nullptr;

} // namespace

base::Handle<Constant> getConstant(int value)
{
    if (cache == nullptr) {
        const base::OutsideArenas outside;
        cache = new std::unordered_map<int, base::Handle<Constant>>;
    }
    const auto found = cache->find(value);
    if (found != cache->end())
        return found->second;
    base::Handle<Constant> made = new Constant(value);
    const base::OutsideArenas outside;
    cache->emplace(value, made);
    return made;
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
