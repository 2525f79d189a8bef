/*
 * Randomised checks of taking a diagram apart into zones. Unions of random zones, minus a random
 * zone in odd rounds, are built with apply, reduced, and peeled with cdd_take_zone until false.
 * Sampled doubled valuations compare the diagram, the zones it came from and the pieces, which
 * must be disjoint and cover exactly the set. The same routine also runs under tiny limits that
 * force growth, and a long mixed run forces collections while diagrams stay held. Fixed seeds keep
 * every run repeatable.
 */
#include "CddTesting.h"

#include "dbm/dbm.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace cdd_testing;

namespace {

using Zone = std::vector<dbm_bound_t>;

// A random closed non-empty zone of dimension dim with constants in -4..9.
Zone random_zone(std::mt19937& random, uint32_t dim)
{
    Zone zone(dim * dim);
    dbm_init(zone.data(), dim);
    // Makes up to 2 * dim tries. Pairs with i == j are skipped, so fewer constraints may land.
    int constraints = std::uniform_int_distribution<int>(0, 2 * int(dim))(random);
    for (int k = 0; k < constraints; ++k) {
        uint32_t i = std::uniform_int_distribution<uint32_t>(0, dim - 1)(random);
        uint32_t j = std::uniform_int_distribution<uint32_t>(0, dim - 1)(random);
        if (i == j) {
            continue;
        }
        int32_t c = std::uniform_int_distribution<int32_t>(-4, 9)(random);
        dbm_bound_t raw = random() % 2 ? le(c) : lt(c);
        // The constraint is tried on a copy and kept only when dbm_constrain_one succeeds. A
        // constraint that would empty the zone is dropped, so the zone stays non-empty.
        Zone tighter = zone;
        if (dbm_constrain_one(tighter.data(), dim, i, j, raw)) {
            zone = tighter;
        }
    }
    return zone;
}

// Every doubled valuation of x1 .. x(dim-1) in 0 .. limit (half steps).
std::vector<std::vector<int64_t>> sample_points(uint32_t dim, int64_t limit)
{
    // Starts from the reference clock at 0 and adds one clock per pass. Dim 3 with limit 22 gives
    // 23 * 23 = 529 points.
    std::vector<std::vector<int64_t>> points{{0}};
    for (uint32_t clock = 1; clock < dim; ++clock) {
        std::vector<std::vector<int64_t>> longer;
        for (const auto& p : points) {
            for (int64_t v = 0; v <= limit; ++v) {
                longer.push_back(p);
                longer.back().push_back(v);
            }
        }
        points = longer;
    }
    for (auto& p : points) {
        // Padded with zeros to four entries, so points of every dimension have one shape.
        p.resize(4, 0);
    }
    return points;
}

bool in_any(const std::vector<Zone>& zones, uint32_t dim, const std::vector<int64_t>& p)
{
    for (const Zone& zone : zones) {
        if (zone_contains_doubled(zone.data(), dim, p)) {
            return true;
        }
    }
    return false;
}

// Unions of random zones minus a random zone, reduced and taken apart:
// the pieces are disjoint and cover exactly the set, the loop ends, and
// nothing is left in the store afterwards.
void take_apart_random_sets(int rounds)
{
    std::mt19937 random(20261215);
    for (int round = 0; round < rounds; ++round) {
        // Dimensions cycle through 2, 3, 4.
        uint32_t dim = 2 + round % 3;
        std::vector<Zone> zones;
        int count = std::uniform_int_distribution<int>(1, 5)(random);
        CDD set(cdd_false);
        for (int k = 0; k < count; ++k) {
            zones.push_back(random_zone(random, dim));
            CDD zone(zones.back().data(), dim);
            // set or zone, written through De Morgan as not (not set and not zone).
            set = cdd_apply(set.ref() ^ 1, zone.ref() ^ 1, CDD_AND) ^ 1;
        }
        Zone removed = random_zone(random, dim);
        bool subtract = round % 2 == 1;
        if (subtract) {
            set = cdd_apply(set.ref(), CDD(removed.data(), dim).ref() ^ 1, CDD_AND);
        }

        std::vector<Zone> pieces;
        // Reduction lets a remainder with no valuation reach cdd_false, so the loop can end.
        CDD rest(cdd_reduce(set.ref()));
        while (rest.ref() != cdd_false) {
            ASSERT_LT(pieces.size(), 500u) << "round " << round;
            Zone piece(dim * dim);
            rest = cdd_take_zone(rest.ref(), piece.data(), dim);
            rest = cdd_reduce(rest.ref());
            // Paths that need negative clocks give empty pieces, which are skipped.
            if (!dbm_is_empty(piece.data(), dim)) {
                pieces.push_back(piece);
            }
        }
        // Limit 22 is 11 in real terms, above the largest constant 9, so the regions past every
        // constant are sampled too.
        for (const auto& p : sample_points(dim, 22)) {
            bool expected = in_any(zones, dim, p) && !(subtract && zone_contains_doubled(removed.data(), dim, p));
            ASSERT_EQ(contains_doubled(set.ref(), p), expected) << "round " << round;
            int covering = 0;
            for (const Zone& piece : pieces) {
                covering += zone_contains_doubled(piece.data(), dim, p);
            }
            ASSERT_EQ(covering, expected ? 1 : 0) << "round " << round;
        }
        EXPECT_EQ(check_store({set.ref(), rest.ref()}), "") << "round " << round;
    }
    collect_all();
    // Every handle of the rounds is gone, so after a full collection no manager may hold a live or
    // dead node.
    for (cdd_manager_t* manager : cdd_managers()) {
        EXPECT_EQ(manager->live, 0u);
        EXPECT_EQ(manager->dead, 0u);
    }
}

class CddRandomUnionTest : public Library {
protected:
    CddRandomUnionTest() : Library(4) {}
};

TEST_F(CddRandomUnionTest, TakingApartGivesBackTheSet) { take_apart_random_sets(40); }

// Width 2, a one-pair work stack and a tiny cache: the operations must grow
// the width and the stack as they go.
class CddTightLimitsTest : public Library {
protected:
    CddTightLimitsTest() : Library(4, 2, 3, 1) {}
};

TEST_F(CddTightLimitsTest, TakingApartGrowsWidthAndStack)
{
    take_apart_random_sets(20);
    // The width must have grown past its starting size of 2.
    EXPECT_GT(cdd_max_width(), 2u);
}

// Many short-lived diagrams: the managers run out of free nodes again and
// again, so collections run inside operations; the kept diagrams must
// keep their meaning and the store its consistency.
TEST_F(CddRandomUnionTest, CollectionsInsideOperationsKeepWhatIsHeld)
{
    std::mt19937 random(7);
    const uint32_t dim = 4;
    // meaning[s] lists the zones whose union slot s must equal.
    std::vector<CDD> kept(6, CDD(cdd_false));
    std::vector<std::vector<Zone>> meaning(kept.size());
    auto points = sample_points(dim, 14);
    for (int step = 0; step < 3000; ++step) {
        size_t slot = random() % kept.size();
        Zone zone = random_zone(random, dim);
        CDD piece(zone.data(), dim);
        if (random() % 5 == 0) {
            // One step in five replaces a slot with a single zone, dropping the old diagram, so
            // dead nodes pile up.
            kept[slot] = piece;
            meaning[slot] = {zone};
        } else {
            kept[slot] = cdd_apply(kept[slot].ref() ^ 1, piece.ref() ^ 1, CDD_AND) ^ 1;
            meaning[slot].push_back(zone);
            // cdd_reduce keeps the kept diagrams small while they grow.
            kept[slot] = cdd_reduce(kept[slot].ref());
        }
        if (step % 100 == 99) {
            if (step % 300 == 299) {
                // Every 300th step also forces a full collection before the checks.
                collect_all();
            }
            std::vector<cdd_ref_t> held{piece.ref()};
            for (const CDD& k : kept) {
                held.push_back(k.ref());
            }
            ASSERT_EQ(check_store(held), "") << "step " << step;
            for (size_t s = 0; s < kept.size(); ++s) {
                // Every seventh of the 15^3 = 3375 points keeps each check to 483 points.
                for (size_t p = 0; p < points.size(); p += 7) {
                    ASSERT_EQ(contains_doubled(kept[s].ref(), points[p]), in_any(meaning[s], dim, points[p]))
                        << "step " << step;
                }
            }
        }
    }
    // More than five collections must have run over the whole test.
    EXPECT_GT(cdd_collection_count(), 5u);
}

} // namespace
