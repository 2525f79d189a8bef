#include "dbm/minimal.h"
#include "dbm/scratch.h"
#include "dbm/vectorised.h"

namespace {

inline void set_bit(uint32_t* bits, uint32_t index) { bits[index >> 5] |= 1u << (index & 31); }

void clear_bits(uint32_t* bits, uint32_t dim)
{
    for (uint32_t w = 0, words = dbm_bit_matrix_words(dim); w < words; ++w) {
        bits[w] = 0;
    }
}

// Whether x_p - x_q is fixed: the two entries have opposite constants.
inline bool fixed_difference(const dbm_bound_t* dbm, uint32_t dim, uint32_t p, uint32_t q)
{
    dbm_bound_t forward = dbm[p * dim + q];
    dbm_bound_t backward = dbm[q * dim + p];
    return forward != DBM_INFINITY && backward != DBM_INFINITY
        && int64_t(dbm_bound_constant(forward)) == -int64_t(dbm_bound_constant(backward));
}

// Every finite off-diagonal entry: a complete, not minimal, description,
// for when the class arrays cannot be had.
uint32_t all_finite_entries(const dbm_bound_t* dbm, uint32_t dim, uint32_t* bits)
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < dim; ++i) {
        for (uint32_t j = 0; j < dim; ++j) {
            if (i != j && dbm[i * dim + j] != DBM_INFINITY) {
                set_bit(bits, i * dim + j);
                ++n;
            }
        }
    }
    return n;
}

// The tightest sum row[r] + column[r] over r in [from, to) (DBM_INFINITY
// when none is finite).
inline dbm_bound_t tightest_path(const dbm_bound_t* __restrict row, const dbm_bound_t* __restrict column,
                                 uint32_t from, uint32_t to)
{
    dbm_bound_t tightest = DBM_INFINITY;
    for (uint32_t r = from; r < to; ++r) {
        dbm_bound_t sum = dbm_bound_add_finite(row[r], column[r]);
        sum = row[r] == DBM_INFINITY || column[r] == DBM_INFINITY ? DBM_INFINITY : sum;
        tightest = sum < tightest ? sum : tightest;
    }
    return tightest;
}

} // namespace

DBM_VECTORISED uint32_t dbm_minimal_graph(const dbm_bound_t* dbm, uint32_t dim, uint32_t* bits)
{
    clear_bits(bits, dim);
    if (dim < 2) {
        return 0;
    }
    dbm_detail::ScratchWords<4 * dbm_detail::scratch_dim> scratch(4 * uint64_t(dim));
    if (!scratch.ok()) {
        return all_finite_entries(dbm, dim, bits);
    }
    // next[i]: the following member of i's class (end: dim); unplaced
    // clocks hold unplaced. leaders: the first member of each class.
    constexpr uint32_t unplaced = UINT32_MAX;
    uint32_t* next = scratch.get();
    uint32_t* leaders = next + dim;
    uint32_t leader_count = 0;
    for (uint32_t i = 0; i < dim; ++i) {
        next[i] = unplaced;
    }
    for (uint32_t p = 0; p < dim; ++p) {
        if (next[p] != unplaced) {
            continue;
        }
        leaders[leader_count++] = p;
        next[p] = dim;
        uint32_t tail = p;
        for (uint32_t i = p + 1; i < dim; ++i) {
            if (next[i] == unplaced && fixed_difference(dbm, dim, p, i)) {
                next[tail] = i;
                next[i] = dim;
                tail = i;
            }
        }
    }

    // An edge (b, q) between leaders is implied when some third leader r
    // gives a path at least as tight. For each q the column of entries
    // (r, q) and for each b the row of entries (b, r) are laid out by
    // leader index; q's entry of the column is DBM_INFINITY and b's place
    // is left out, so that neither counts as a third leader.
    auto* column = reinterpret_cast<dbm_bound_t*>(leaders + dim);
    auto* row = column + dim;
    bool every_clock_leads = leader_count == dim;
    uint32_t n = 0;
    for (uint32_t qi = 0; qi < leader_count; ++qi) {
        uint32_t q = leaders[qi];
        for (uint32_t ri = 0; ri < leader_count; ++ri) {
            column[ri] = dbm[leaders[ri] * dim + q];
        }
        column[qi] = DBM_INFINITY;
        for (uint32_t bi = 0; bi < leader_count; ++bi) {
            uint32_t b = leaders[bi];
            dbm_bound_t direct = dbm[b * dim + q];
            if (bi == qi || direct == DBM_INFINITY) {
                continue;
            }
            const dbm_bound_t* row_b = dbm + b * dim;
            if (!every_clock_leads) {
                for (uint32_t ri = 0; ri < leader_count; ++ri) {
                    row[ri] = row_b[leaders[ri]];
                }
                row_b = row;
            }
            dbm_bound_t tightest = tightest_path(row_b, column, 0, bi);
            dbm_bound_t after = tightest_path(row_b, column, bi + 1, leader_count);
            tightest = after < tightest ? after : tightest;
            if (direct < tightest) {
                set_bit(bits, b * dim + q);
                ++n;
            }
        }
    }

    for (uint32_t li = 0; li < leader_count; ++li) {
        uint32_t p = leaders[li];
        if (next[p] == dim) {
            continue;
        }
        uint32_t member = p;
        for (; next[member] != dim; member = next[member]) {
            set_bit(bits, member * dim + next[member]);
            ++n;
        }
        set_bit(bits, member * dim + p);
        ++n;
    }
    return n;
}

uint32_t dbm_minimal_constraints(const dbm_bound_t* dbm, uint32_t dim, uint32_t* bits)
{
    if (dim > 2) {
        return dbm_minimal_graph(dbm, dim, bits);
    }
    clear_bits(bits, dim);
    if (dim < 2) {
        return 0;
    }
    set_bit(bits, 1);
    if (dbm[2] == DBM_INFINITY) {
        return 1;
    }
    set_bit(bits, 2);
    return 2;
}

uint32_t dbm_drop_implicit_lower(const dbm_bound_t* dbm, uint32_t dim, uint32_t* bits, uint32_t n)
{
    for (uint32_t i = 1; i < dim; ++i) {
        if (dbm[i] > 0 && dbm_bit_is_set(bits, i)) {
            bits[i >> 5] &= ~(1u << (i & 31));
            --n;
        }
    }
    return n;
}
