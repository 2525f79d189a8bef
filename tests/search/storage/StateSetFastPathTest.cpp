// The DBM state set against a plain model of it on random zones: every
// stored zone of the offered state's discrete part compared with
// dbm_relation, newest first. The signatures and the relation they narrow
// must leave every answer and the stored zones, in chain order, as the
// plain walk has them.

#include "ZoneSetFixture.h"

#include "search/storage/DBMStateSet.h"

#include <map>
#include <random>

namespace {

class StateSetFastPathTest : public ZoneSetFixture {
protected:
    // The next zone to offer: a new random one, or one related to a zone
    // offered before (equal, delayed, tightened, reset).
    Zone nextZone(std::mt19937& random, const std::vector<Zone>& offered)
    {
        const uint32_t dim = this->dim();
        const int32_t max = GetParam().maxConstant;
        if (offered.empty() || random() % 3 == 0)
            return zone_fixtures::random_zone(random, dim, max);
        Zone zone = offered[random() % offered.size()];
        switch (random() % 4) {
        case 0:
            return zone;
        case 1:
            dbm_up(zone.data(), dim);
            return zone;
        case 2: {
            Zone tighter = zone;
            const uint32_t i = 1 + uint32_t(random() % (dim - 1));
            const dbm_bound_t upper = zone.at(i, 0);
            const int32_t c = upper == DBM_INFINITY ? int32_t(random() % uint32_t(max + 1))
                                                    : dbm_bound_constant(upper) - 1;
            return tighter.le(i, 0, c) ? tighter : zone;
        }
        default:
            dbm_reset_clock(zone.data(), dim, 1 + uint32_t(random() % (dim - 1)), 0);
            return zone;
        }
    }
};

TEST_P(StateSetFastPathTest, AnswersAndStoredZonesAreThoseOfThePlainWalk)
{
    const uint32_t dim = this->dim();
    auto set = std::make_unique<DBMStateSet>();
    configure(*set);
    bool reduce = GetParam().reduce;
    set->setProperty(option::REDUCE, &reduce);

    // Per discrete part (the value of a) the stored zones, newest first.
    std::map<int, std::vector<Zone>> model;
    std::vector<Zone> offered;
    std::mt19937 random(uint32_t(GetParam().clocks * 1000 + GetParam().maxConstant + reduce));
    int covered = 0;
    int dominated = 0;
    for (int round = 0; round < 1500; ++round) {
        const int a = int(random() % 3);
        const Zone zone = nextZone(random, offered);
        offered.push_back(zone);

        std::vector<Zone>& chain = model[a];
        int expected = 1;
        for (auto entry = chain.begin(); entry != chain.end();) {
            const int r = dbm_relation(zone.data(), entry->data(), dim);
            if (r & DBM_SUBSET) {
                expected = 0;
                break;
            }
            if (r == DBM_SUPERSET) {
                entry = chain.erase(entry);
                ++dominated;
            } else {
                ++entry;
            }
        }
        if (expected)
            chain.insert(chain.begin(), zone);
        else
            ++covered;

        GlobalState* s = withZone(a, zone);
        ASSERT_EQ(set->insert(s, false, nullptr, false), expected) << round << "\n" << zone_fixtures::describe(zone);
    }
    // With one clock the unbounded zones soon cover all others.
    EXPECT_GT(covered, 50);
    EXPECT_GE(dominated, GetParam().clocks > 1 ? 10 : 0);

    std::map<int, std::vector<Zone>> stored;
    auto entries = set->enumerator();
    const void* key = nullptr;
    GlobalState* into = blank();
    while (entries->next(&key)) {
        set->retrieve(key, into);
        stored[into->getIntegers()->values()[0]].push_back(zoneOf(into));
    }
    EXPECT_EQ(stored.size(), model.size());
    for (const auto& [a, chain] : model) {
        ASSERT_EQ(stored[a].size(), chain.size()) << a;
        for (size_t k = 0; k < chain.size(); ++k)
            EXPECT_EQ(stored[a][k], chain[k]) << a << " " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(ClocksFormsAndConstants, StateSetFastPathTest,
                         ::testing::Values(ZoneSetParams{1, true, 6}, ZoneSetParams{2, true, 6},
                                           ZoneSetParams{2, false, 40000}, ZoneSetParams{4, true, 40000},
                                           ZoneSetParams{5, true, 6}, ZoneSetParams{5, false, 6},
                                           ZoneSetParams{8, true, 100}, ZoneSetParams{11, true, 6}),
                         ZoneSetFixture::name);

} // namespace
