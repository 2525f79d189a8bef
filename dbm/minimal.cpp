#include "dbm/minimal.h"
#include "dbm/scratch.h"
#include "dbm/vectorised.h"

namespace {

// Entries between leaders kept on the stack (up to 32 leaders).
constexpr uint32_t max_compact_words = 32 * 32;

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

// Marks in implied every q for which the path b -> r -> q through the
// leader r is at least as tight as b's own entry (rows by leader index;
// to_r = row_b[r], finite). r's own place is left as it was.
inline void mark_implied(const dbm_bound_t* __restrict row_b, const dbm_bound_t* __restrict row_r, dbm_bound_t to_r,
                         uint32_t count, uint32_t r, uint32_t* __restrict implied)
{
    uint32_t own = implied[r];
    for (uint32_t q = 0; q < count; ++q) {
        dbm_bound_t from_r = row_r[q];
        bool tight = from_r != DBM_INFINITY && dbm_bound_add_finite(to_r, from_r) <= row_b[q];
        implied[q] |= uint32_t(tight);
    }
    implied[r] = own;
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
    // gives a path at least as tight. The entries between leaders are
    // taken by leader index (the zone itself when every clock leads), and
    // for each b the rows of every r mark the q they imply at once.
    bool every_clock_leads = leader_count == dim;
    dbm_detail::ScratchWords<max_compact_words> compact(every_clock_leads ? 0 : uint64_t(leader_count) * leader_count);
    if (!compact.ok()) {
        return all_finite_entries(dbm, dim, bits);
    }
    const dbm_bound_t* leader_dbm = dbm;
    if (!every_clock_leads) {
        auto* entries = reinterpret_cast<dbm_bound_t*>(compact.get());
        for (uint32_t bi = 0; bi < leader_count; ++bi) {
            for (uint32_t qi = 0; qi < leader_count; ++qi) {
                entries[bi * leader_count + qi] = dbm[leaders[bi] * dim + leaders[qi]];
            }
        }
        leader_dbm = entries;
    }
    // A leader without a finite entry towards another leader starts no
    // edge and is on no path.
    uint32_t* implied = leaders + dim;
    uint32_t* has_edges = implied + dim;
    for (uint32_t bi = 0; bi < leader_count; ++bi) {
        const dbm_bound_t* row_b = leader_dbm + bi * leader_count;
        uint32_t finite = 0;
        for (uint32_t qi = 0; qi < leader_count; ++qi) {
            finite += uint32_t(row_b[qi] != DBM_INFINITY);
        }
        has_edges[bi] = finite > 1;  // the diagonal is finite
    }
    uint32_t n = 0;
    for (uint32_t bi = 0; bi < leader_count; ++bi) {
        if (!has_edges[bi]) {
            continue;
        }
        const dbm_bound_t* row_b = leader_dbm + bi * leader_count;
        for (uint32_t qi = 0; qi < leader_count; ++qi) {
            implied[qi] = 0;
        }
        for (uint32_t ri = 0; ri < leader_count; ++ri) {
            if (ri != bi && has_edges[ri] && row_b[ri] != DBM_INFINITY) {
                mark_implied(row_b, leader_dbm + ri * leader_count, row_b[ri], leader_count, ri, implied);
            }
        }
        uint32_t b = leaders[bi];
        for (uint32_t qi = 0; qi < leader_count; ++qi) {
            if (qi != bi && row_b[qi] != DBM_INFINITY && !implied[qi]) {
                set_bit(bits, b * dim + leaders[qi]);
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
