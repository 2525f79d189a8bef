/*
 * Tightens single entries of a zone matrix and closes them in three ways. dbm_constrain_one closes
 * incrementally around the entry. dbm_constrain_touched only records both clocks in the caller's
 * bit set, for a later dbm_close_touched. The list functions apply many constraints before a
 * single closure.
 */
#include "dbm/dbm.h"
#include "dbm/touched.h"

namespace {

enum class Tightening { contradiction, unchanged, stored };

// Stores raw in entry (i, j) when it is tighter, without closing.
inline Tightening tighten(dbm_bound_t* dbm, uint32_t dim, uint32_t i, uint32_t j, dbm_bound_t raw)
{
    dbm_bound_t& entry = dbm[i * dim + j];
    // A raw value at or above the entry is no tighter, since a smaller raw value is tighter, so
    // nothing is stored.
    if (raw >= entry) {
        return Tightening::unchanged;
    }
    entry = raw;
    // The new bound is stored even on a contradiction. For example, x_1 - x_2 <= 3 (raw 7) against
    // x_2 - x_1 <= -4 (raw -7) gives 1 - 7 = -6 >= -7, a cycle of weight -1.
    return dbm_bounds_contradict(raw, dbm[j * dim + i]) ? Tightening::contradiction : Tightening::stored;
}

// Applies constraints whose clocks are mapped by clock(i), then closes over
// the touched clocks.
template <typename ClockOf>
bool constrain_all(dbm_bound_t* dbm, uint32_t dim, const dbm_constraint_t* constraints, size_t n,
                   ClockOf clock)
{
    if (n == 0) {
        return true;
    }
    dbm_detail::TouchedSet touched(dim);
    bool changed = false;
    for (size_t c = 0; c < n; ++c) {
        uint32_t i = clock(constraints[c].i);
        uint32_t j = clock(constraints[c].j);
        switch (tighten(dbm, dim, i, j, constraints[c].raw)) {
        case Tightening::contradiction:
            return false;
        case Tightening::stored:
            touched.mark(i);
            touched.mark(j);
            changed = true;
            break;
        case Tightening::unchanged:
            break;
        }
    }
    if (!changed) {
        return true;
    }
    // Only clocks of changed entries get a pivot pass; every pivot is used when touched.fits() is
    // false.
    return touched.fits() ? dbm_close_touched(dbm, dim, touched.words()) : dbm_close(dbm, dim);
}

} // namespace

bool dbm_constrain_one(dbm_bound_t* dbm, uint32_t dim, uint32_t i, uint32_t j, dbm_bound_t raw)
{
    switch (tighten(dbm, dim, i, j, raw)) {
    case Tightening::unchanged:
        return true;
    case Tightening::contradiction:
        // A negative diagonal makes dbm_is_empty report the zone as empty.
        dbm[i * dim + i] = -1;
        return false;
    case Tightening::stored:
        break;
    }
    dbm_close_entry(dbm, dim, i, j);
    return true;
}

bool dbm_constrain_touched(dbm_bound_t* dbm, uint32_t dim, uint32_t i, uint32_t j, dbm_bound_t raw,
                           uint32_t* touched)
{
    switch (tighten(dbm, dim, i, j, raw)) {
    case Tightening::unchanged:
        return true;
    case Tightening::contradiction:
        return false;
    case Tightening::stored:
        break;
    }
    touched[i >> 5] |= 1u << (i & 31);
    touched[j >> 5] |= 1u << (j & 31);
    return true;
}

bool dbm_constrain_list(dbm_bound_t* dbm, uint32_t dim, const dbm_constraint_t* constraints, size_t n)
{
    return constrain_all(dbm, dim, constraints, n, [](int32_t clock) { return uint32_t(clock); });
}

bool dbm_constrain_list_indexed(dbm_bound_t* dbm, uint32_t dim, const uint32_t* table,
                                const dbm_constraint_t* constraints, size_t n)
{
    // Constraint clocks are translated through table before they index the matrix.
    return constrain_all(dbm, dim, constraints, n, [table](int32_t clock) { return table[clock]; });
}
