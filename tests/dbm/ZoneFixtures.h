#ifndef TESTS_DBM_ZONE_FIXTURES_H
#define TESTS_DBM_ZONE_FIXTURES_H

// Zones for the tests: built from readable constraints, random closed
// zones, and the closure property checked entry by entry.

#include "dbm/dbm.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zone_fixtures {

struct Zone {
    uint32_t dim;
    std::vector<dbm_bound_t> bounds;

    explicit Zone(uint32_t dim) : dim(dim), bounds(size_t(dim) * dim) { dbm_init(data(), dim); }

    dbm_bound_t* data() { return bounds.data(); }
    const dbm_bound_t* data() const { return bounds.data(); }
    dbm_bound_t& at(uint32_t i, uint32_t j) { return bounds[size_t(i) * dim + j]; }
    dbm_bound_t at(uint32_t i, uint32_t j) const { return bounds[size_t(i) * dim + j]; }

    // x_i - x_j <= c (or < c), through dbm_constrain_one.
    bool le(uint32_t i, uint32_t j, int32_t c) { return dbm_constrain_one(data(), dim, i, j, dbm_bound_weak(c)); }
    bool lt(uint32_t i, uint32_t j, int32_t c) { return dbm_constrain_one(data(), dim, i, j, dbm_bound_strict(c)); }

    bool operator==(const Zone& other) const { return dim == other.dim && bounds == other.bounds; }
};

inline std::string describe(const Zone& zone)
{
    std::string text;
    for (uint32_t i = 0; i < zone.dim; ++i) {
        for (uint32_t j = 0; j < zone.dim; ++j) {
            dbm_bound_t raw = zone.at(i, j);
            text += raw == DBM_INFINITY ? std::string("inf")
                                        : (dbm_bound_is_strict(raw) ? "<" : "<=") + std::to_string(dbm_bound_constant(raw));
            text += j + 1 < zone.dim ? " " : "\n";
        }
    }
    return text;
}

// Whether every entry is the tightest the others imply.
inline bool is_closed(const Zone& zone)
{
    for (uint32_t i = 0; i < zone.dim; ++i) {
        for (uint32_t j = 0; j < zone.dim; ++j) {
            for (uint32_t k = 0; k < zone.dim; ++k) {
                if (zone.at(i, j) > dbm_bound_add(zone.at(i, k), zone.at(k, j))) {
                    return false;
                }
            }
        }
    }
    return true;
}

// A random closed non-empty zone over dim - 1 clocks with constants in
// [0, max_constant]: a few random constraints, sometimes a delay or a
// reset, redrawn until non-empty.
inline Zone random_zone(std::mt19937& random, uint32_t dim, int32_t max_constant, bool bounded = false)
{
    for (;;) {
        Zone zone(dim);
        std::uniform_int_distribution<uint32_t> clock(0, dim - 1);
        std::uniform_int_distribution<int32_t> constant(0, max_constant);
        std::uniform_int_distribution<int> coin(0, 3);
        bool empty = false;
        int steps = 1 + int(random() % (2 * dim));
        for (int s = 0; s < steps && !empty; ++s) {
            uint32_t i = clock(random);
            uint32_t j = clock(random);
            if (i == j) {
                continue;
            }
            int32_t c = constant(random);
            // Lower bounds and differences may be negative constants.
            if (i == 0 || (j != 0 && coin(random) == 0)) {
                c = -c;
            }
            dbm_bound_t raw = coin(random) == 0 ? dbm_bound_strict(c) : dbm_bound_weak(c);
            empty = !dbm_constrain_one(zone.data(), dim, i, j, raw);
            if (!empty && coin(random) == 0) {
                dbm_up(zone.data(), dim);
            }
        }
        if (!empty && bounded) {
            for (uint32_t i = 1; i < dim && !empty; ++i) {
                empty = !zone.le(i, 0, max_constant);
            }
        }
        if (!empty) {
            return zone;
        }
    }
}

// Every valuation of dim - 1 clocks with coordinates in steps of 1/denominator
// from 0 to limit (point[0] = 0).
inline std::vector<std::vector<double>> grid(uint32_t dim, int denominator, int limit)
{
    std::vector<std::vector<double>> points;
    std::vector<int> counter(dim, 0);
    const int steps = denominator * limit;
    for (;;) {
        std::vector<double> point(dim, 0.0);
        for (uint32_t k = 1; k < dim; ++k) {
            point[k] = double(counter[k]) / denominator;
        }
        points.push_back(point);
        uint32_t k = 1;
        while (k < dim && ++counter[k] > steps) {
            counter[k++] = 0;
        }
        if (k >= dim) {
            return points;
        }
    }
}

} // namespace zone_fixtures

#endif
