// The DBM state set under every operation against a plain model of its
// chains: inserts with and without keys and marks, unlocks, removals
// through held keys, clears and the table's growth. Discrete parts that
// gather many zones are walked through the set's group index, the others
// through their chains; either way the answers, the stored zones in chain
// order, the marks clear keeps and the zones the keys reach must be the
// model's.

#include "ZoneSetFixture.h"

#include "search/storage/DBMStateSet.h"

#include <map>
#include <random>

namespace {

using zone_fixtures::Zone;

// The set's chains as the model keeps them: per discrete part the stored
// entries, first in chain order first. The table grows past twice its 4096
// buckets and then reverses every chain; clear keeps marked and locked
// entries, in reverse order.
class ChainModel {
public:
    struct Entry {
        Zone zone;
        bool marked = false;
        bool locked = false;
        bool stored = true;
        int forwardedTo = -1;
    };

    explicit ChainModel(uint32_t dim) : dim_(dim) {}

    // insert's answer; *id is the entry a key would reach (-1 for none).
    int insert(int part, const Zone& zone, bool wantKey, bool mark, int* id)
    {
        *id = -1;
        bool marking = mark;
        int forward = -1;
        std::vector<int>& chain = chains_[part];
        for (auto at = chain.begin(); at != chain.end();) {
            Entry& stored = entries_[size_t(*at)];
            const int r = dbm_relation(zone.data(), stored.zone.data(), dim_);
            if (r & DBM_SUBSET) {
                if (marking)
                    stored.marked = true;
                return 0;
            }
            if (r == DBM_SUPERSET) {
                stored.stored = false;
                --count_;
                if (stored.marked)
                    marking = true;
                if (stored.locked && forward < 0)
                    forward = *at;
                at = chain.erase(at);
                continue;
            }
            ++at;
        }
        const int made = int(entries_.size());
        entries_.push_back({zone, marking, false, true, -1});
        chain.insert(chain.begin(), made);
        if (++count_ > threshold_) {
            threshold_ *= 2;
            for (auto& [p, c] : chains_)
                std::reverse(c.begin(), c.end());
        }
        if (forward >= 0) {
            entries_[size_t(forward)].locked = false;
            entries_[size_t(forward)].forwardedTo = made;
            entries_[size_t(made)].locked = true;
            return StateSet<const void*>::NEW;
        }
        if (!wantKey)
            return StateSet<const void*>::NEW;
        entries_[size_t(made)].locked = true;
        *id = made;
        return StateSet<const void*>::NEW | StateSet<const void*>::KEYED;
    }

    int resolve(int id) const
    {
        while (entries_[size_t(id)].forwardedTo >= 0)
            id = entries_[size_t(id)].forwardedTo;
        return id;
    }
    void unlock(int id) { entries_[size_t(resolve(id))].locked = false; }
    void remove(int id)
    {
        Entry& entry = entries_[size_t(resolve(id))];
        if (!entry.stored)
            return;
        entry.stored = false;
        --count_;
        for (auto& [p, chain] : chains_)
            std::erase(chain, resolve(id));
    }
    void clear()
    {
        for (auto& [p, chain] : chains_) {
            std::vector<int> kept;
            for (int id : chain) {
                Entry& entry = entries_[size_t(id)];
                if (entry.marked || entry.locked)
                    kept.insert(kept.begin(), id);
                else
                    entry.stored = false, --count_;
            }
            chain = std::move(kept);
        }
    }

    const std::map<int, std::vector<int>>& chains() const { return chains_; }
    const Entry& entry(int id) const { return entries_[size_t(id)]; }

private:
    uint32_t dim_;
    std::vector<Entry> entries_;
    std::map<int, std::vector<int>> chains_;
    uint32_t count_ = 0;
    uint32_t threshold_ = 2 * 4096;
};

class StateSetGroupTest : public ZoneSetFixture {
protected:
    // Mostly unit boxes, pairwise unrelated unless equal, so that the set
    // grows; with mixed set, now and then a random zone, which may cover or
    // dominate many of them.
    Zone nextZone(std::mt19937& random, bool mixed) const
    {
        const uint32_t dim = this->dim();
        const int32_t max = GetParam().maxConstant;
        if (mixed && random() % 50 == 0)
            return zone_fixtures::random_zone(random, dim, max);
        Zone box(dim);
        for (uint32_t i = 1; i < dim; ++i) {
            const int32_t low = int32_t(random() % uint32_t(max));
            if (!box.le(i, 0, low + 1) || !box.le(0, i, -low))
                ADD_FAILURE() << "empty box";
        }
        return box;
    }

    // Every stored zone of the set, per discrete part in chain order, and
    // every held key, against the model.
    void expectSameAs(DBMStateSet& set, const ChainModel& model,
                      const std::vector<std::pair<const void*, int>>& held, int step)
    {
        std::map<int, std::vector<Zone>> stored;
        auto entries = set.enumerator();
        const void* key = nullptr;
        GlobalState* into = blank();
        while (entries->next(&key)) {
            set.retrieve(key, into);
            stored[into->getIntegers()->values()[0]].push_back(zoneOf(into));
        }
        for (const auto& [part, chain] : model.chains()) {
            ASSERT_EQ(stored[part].size(), chain.size()) << "step " << step << " part " << part;
            for (size_t k = 0; k < chain.size(); ++k)
                ASSERT_EQ(stored[part][k], model.entry(chain[k]).zone) << "step " << step << " part " << part;
        }
        for (const auto& [key, id] : held) {
            set.retrieve(key, into);
            ASSERT_EQ(zoneOf(into), model.entry(model.resolve(id)).zone) << "step " << step;
        }
    }
};

TEST_P(StateSetGroupTest, EveryOperationLeavesTheModelsChains)
{
    const uint32_t dim = this->dim();
    auto set = std::make_unique<DBMStateSet>();
    configure(*set);
    bool reduce = GetParam().reduce;
    set->setProperty(option::REDUCE, &reduce);

    ChainModel model(dim);
    std::mt19937 random(uint32_t(GetParam().clocks * 7919 + GetParam().maxConstant));
    std::vector<Zone> offered;
    std::vector<std::pair<const void*, int>> held;
    int covered = 0;
    bool cleared = false;
    // Boxes only until the table has grown, then everything.
    for (int step = 0; step < 16000; ++step) {
        const bool mixed = step >= 9000;
        const uint32_t op = random() % 100;
        if (op < 4 && !held.empty()) {
            const size_t at = random() % held.size();
            const bool removing = op < 2;
            if (removing) {
                set->remove(held[at].first);
                model.remove(held[at].second);
            } else {
                set->unlock(held[at].first);
                model.unlock(held[at].second);
            }
            held.erase(held.begin() + long(at));
            continue;
        }
        if (step == 12000 || step == 15000) {
            set->clear();
            model.clear();
            cleared = true;
            expectSameAs(*set, model, held, step);
            continue;
        }
        // A few parts gather most zones; the rest stay small.
        const int part = random() % 4 ? int(random() % 6) : int(6 + random() % 300);
        Zone zone = offered.empty() || random() % 8 ? nextZone(random, mixed) : offered[random() % offered.size()];
        if (mixed && random() % 40 == 0)
            dbm_up(zone.data(), dim);
        offered.push_back(zone);
        const bool wantKey = random() % 8 == 0;
        const bool mark = random() % 3 == 0;
        int id = -1;
        const int expected = model.insert(part, zone, wantKey, mark, &id);
        const void* key = nullptr;
        ASSERT_EQ(set->insert(withZone(part, zone), wantKey, &key, mark), expected) << "step " << step;
        if (id >= 0)
            held.emplace_back(key, id);
        covered += expected == 0;
        if (step % 1000 == 999)
            expectSameAs(*set, model, held, step);
    }
    expectSameAs(*set, model, held, -1);
    EXPECT_TRUE(cleared);
    EXPECT_GT(covered, 100);
    // The table grew at least once (its first threshold is 8192 entries).
    EXPECT_GT(set->table().bucketCount(), 4096u);
}

INSTANTIATE_TEST_SUITE_P(ClocksAndForms, StateSetGroupTest,
                         ::testing::Values(ZoneSetParams{2, true, 400}, ZoneSetParams{3, false, 60},
                                           ZoneSetParams{5, true, 20}),
                         ZoneSetFixture::name);

} // namespace
