/*
 * Manages zones stored as a dimension word followed by a D x D matrix of bounds. The memory is
 * either heap blocks placed so that the bounds sit on a 32-byte boundary, or caller blocks that
 * are only initialised. Its functions wrap the dbm library for copying, constraining,
 * intersecting, relating and encoding zones. When intersection fails, the empty zone is marked by
 * writing DBM_ZERO_STRICT into its first bound. It also prints zones in three text forms, naming
 * clocks through ClockInfo.
 */
#include "model/state/Region.h"

#include "base/Exceptions.h"
#include "base/words.h"
#include "dbm/dbm.h"
#include "dbm/encoded.h"
#include "model/tables/ClockInfo.h"

#include <cassert>
#include <cstring>
#include <new>

namespace {

// Heap blocks put the dimension word just before a 32-byte boundary, so
// that the bounds start on it.
constexpr size_t heapAlignment = 32;
// With a 4-byte dimension word this is 28, so the word fills bytes 28 to 31 of the aligned block
// and the bounds start at byte 32.
constexpr size_t heapLead = heapAlignment - sizeof(uint32_t);

// Copying onto itself is skipped. region::copiesByWordLoop decides per dimension between the word
// loop and memcpy.
void copyBounds(dbm_bound_t* dst, const dbm_bound_t* src, uint32_t dim)
{
    if (dst == src)
        return;
    if (region::copiesByWordLoop(dim))
        base_copy_words(dst, src, size_t(dim) * dim);
    else
        std::memcpy(dst, src, size_t(dim) * dim * sizeof(dbm_bound_t));
}

// Passes the four dbm answers through unchanged; any other value throws Bug.
int mapRelation(int answer)
{
    switch (answer) {
    case DBM_DIFFERENT:
    case DBM_SUPERSET:
    case DBM_SUBSET:
    case DBM_EQUAL:
        return answer;
    default:
        throw Bug("This should be unreachable");
    }
}

const std::string& clockName(uint32_t clock) { return ClockInfo::at(int(clock)).name; }

// Bit 0 of a raw bound selects the non-strict operator.
const char* upperOperator(dbm_bound_t raw) { return raw & 1 ? "<=" : "<"; }
const char* lowerOperator(dbm_bound_t raw) { return raw & 1 ? ">=" : ">"; }

// The constant of a bound, or "inf" / "-inf" when it has none.
void writeConstant(std::ostream& out, dbm_bound_t raw, bool negated)
{
    // Lower bounds are stored negated in row 0, so callers pass negated = true to print the lower
    // value; an infinite bound prints as "inf" or "-inf".
    if (!dbm_bound_is_finite(raw))
        out << (negated ? "-inf" : "inf");
    else
        out << (negated ? -int64_t(dbm_bound_constant(raw)) : dbm_bound_constant(raw));
}

} // namespace

namespace region {

Region* allocate(uint32_t dim, bool init)
{
    assert(dim <= maxDimension);
    // For D = 3 this is 32 bytes plus 9 bounds. The returned region starts heapLead bytes into the
    // block, which destroy undoes.
    size_t bytes = heapLead + sizeof(uint32_t) + size_t(dim) * dim * sizeof(dbm_bound_t);
    auto* base = static_cast<char*>(::operator new(bytes, std::align_val_t(heapAlignment)));
    return initialise(base + heapLead, dim, init);
}

Region* construct(uint32_t dim, bool init, void* block)
{
    // A null block gives a null region instead of a write through null.
    return block ? initialise(block, dim, init) : nullptr;
}

Region* initialise(void* block, uint32_t dim, bool init)
{
    assert(dim <= maxDimension);
    auto* r = static_cast<Region*>(block);
    r->dimensionWord = dim;
    // Without init the bounds keep whatever the memory held, so the caller must fill them.
    if (init)
        dbm_init(r->bounds(), dim);
    return r;
}

// Only for regions from allocate, since it steps back heapLead bytes to reach the block start; a
// null region is ignored.
void destroy(Region* r)
{
    if (r)
        ::operator delete(reinterpret_cast<char*>(r) - heapLead, std::align_val_t(heapAlignment));
}

void copyTo(const Region* src, Region* dst)
{
    // The copy uses src's dimension, so dst must hold at least that many bounds.
    copyBounds(dst->bounds(), src->bounds(), src->dimension());
}

Region* assign(Region* dst, const Region* src)
{
    copyTo(src, dst);
    return dst;
}

void assignBounds(Region* dst, const dbm_bound_t* bounds, uint32_t dim)
{
    copyBounds(dst->bounds(), bounds, dim);
}

Region* clone(const Region* src)
{
    // There is no init, because copyTo overwrites every bound.
    Region* copy = allocate(src->dimension(), false);
    copyTo(src, copy);
    return copy;
}

Region* cloneRelaxedUp(const Region* src)
{
    Region* copy = clone(src);
    dbm_weaken_upper_bounds(copy->bounds(), copy->dimension());
    return copy;
}

bool constrain(Region* r, uint32_t i, uint32_t j, int32_t bound, bool strict)
{
    dbm_bound_t raw = strict ? dbm_bound_strict(bound) : dbm_bound_weak(bound);
    return dbm_constrain_one(r->bounds(), r->dimension(), i, j, raw);
}

bool constrainEqual(Region* r, uint32_t clock, int32_t value)
{
    // These two constraints are x - 0 <= v and 0 - x <= -v. For example, value 5 gives x <= 5 and
    // x >= 5, so the clock is pinned to exactly 5.
    const dbm_constraint_t equal[2] = {
        {int32_t(clock), 0, dbm_bound_weak(value)},
        {0, int32_t(clock), dbm_bound_weak(-value)},
    };
    return dbm_constrain_list(r->bounds(), r->dimension(), equal, 2);
}

bool intersect(Region* a, const Region* b)
{
    if (dbm_intersect(a->bounds(), b->bounds(), a->dimension()))
        return true;
    // On failure the first bound is set strict zero so the zone stays recognisably empty.
    a->bounds()[0] = DBM_ZERO_STRICT;
    return false;
}

bool intersectUpperBounds(Region* a, const Region* b)
{
    if (dbm_intersect_upper_bounds(a->bounds(), b->bounds(), a->dimension()))
        return true;
    a->bounds()[0] = DBM_ZERO_STRICT;
    return false;
}

uint32_t initZero(Region* r)
{
    uint32_t dim = r->dimension();
    // Every bound becomes a weak zero, so all clocks are equal and at 0. The time clock's row is
    // then opened to infinity, except its diagonal, so that clock is not bounded above by the
    // others. A tau outside the matrix, including -1 cast to unsigned, skips this.
    base_fill_words(r->bounds(), size_t(dim) * dim, DBM_ZERO_WEAK);
    uint32_t tau = uint32_t(ClockInfo::timeClock());
    if (tau < dim) {
        for (uint32_t j = 0; j < dim; ++j)
            if (j != tau)
                r->bound(tau, j) = DBM_INFINITY;
    }
    return dim;
}

int relation(const Region* a, const Region* b)
{
    // Any dbm answer other than the four relations throws Bug through mapRelation.
    return mapRelation(dbm_relation(a->bounds(), b->bounds(), a->dimension()));
}

bool includedIn(const Region* a, const Region* b) { return isIncluded(relation(a, b)); }

bool equals(const Region* a, const Region* b)
{
    // Regions of different dimension are unequal before any bound is read.
    return a->dimensionWord == b->dimensionWord
        && std::memcmp(a->bounds(), b->bounds(), size_t(a->dimension()) * a->dimension() * sizeof(dbm_bound_t)) == 0;
}

uint32_t* pack(const Region* r, bool minimal, bool try16, void* data, base_allocate_words_f allocate,
               base_deallocate_words_f deallocate, uint32_t offset)
{
    return dbm_write_encoded(r->bounds(), r->dimension(), minimal, try16, data, allocate, deallocate, offset);
}

uint32_t unpack(Region* r, const uint32_t* encoded) { return dbm_read_encoded(r->bounds(), encoded); }

// scratch is passed to the dbm routine as working memory while it compares against the encoded
// zone.
int relationPacked(const Region* r, const uint32_t* encoded, dbm_bound_t* scratch)
{
    return mapRelation(dbm_relation_encoded(r->bounds(), r->dimension(), encoded, scratch));
}

CDD toCDD(const Region* r) { return CDD(r->bounds(), r->dimension()); }

void printConstraint(std::ostream& out, uint32_t i, uint32_t j, dbm_bound_t raw)
{
    out << clockName(i) << "-" << clockName(j) << upperOperator(raw) << dbm_bound_constant(raw);
}

// Skips the diagonal, infinite bounds and the row-0 weak zero that only says a clock is
// non-negative. Row 0 is printed as a lower bound with its constant negated, column 0 as an upper
// bound and the rest as clock differences, separated by ", ".
void printConstraints(const Region* r, std::ostream& out)
{
    uint32_t dim = r->dimension();
    const char* separator = "";
    for (uint32_t i = 0; i < dim; ++i) {
        for (uint32_t j = 0; j < dim; ++j) {
            dbm_bound_t raw = r->bound(i, j);
            if (i == j || !dbm_bound_is_finite(raw) || (i == 0 && raw == DBM_ZERO_WEAK))
                continue;
            out << separator;
            separator = ", ";
            if (i == 0)
                out << clockName(j) << lowerOperator(raw) << -int64_t(dbm_bound_constant(raw));
            else if (j == 0)
                out << clockName(i) << upperOperator(raw) << dbm_bound_constant(raw);
            else
                out << clockName(i) << "-" << clockName(j) << upperOperator(raw) << dbm_bound_constant(raw);
        }
    }
}

// Every constraint is prefixed with " and ", so the text is meant to follow an existing condition.
// Both zero lower bounds are omitted.
void printConjunction(const Region* r, std::ostream& out)
{
    uint32_t dim = r->dimension();
    for (uint32_t i = 0; i < dim; ++i) {
        for (uint32_t j = 0; j < dim; ++j) {
            dbm_bound_t raw = r->bound(i, j);
            if (i == j || !dbm_bound_is_finite(raw))
                continue;
            if (i == 0) {
                if (raw != DBM_ZERO_STRICT && raw != DBM_ZERO_WEAK)
                    out << " and " << clockName(j) << lowerOperator(raw) << -int64_t(dbm_bound_constant(raw));
            } else if (j == 0) {
                out << " and " << clockName(i) << upperOperator(raw) << dbm_bound_constant(raw);
            } else {
                out << " and " << clockName(i) << upperOperator(raw) << clockName(j);
                // A difference is written as x<=y plus an offset. A positive constant gets an
                // explicit "+", a negative one carries its own sign, and a zero constant adds
                // nothing.
                if (raw >= 2)
                    out << "+" << dbm_bound_constant(raw);
                else if (raw < 0)
                    out << dbm_bound_constant(raw);
            }
        }
    }
}

// For each clock i from 1, writes its lower and upper bound against 0, then for each earlier clock
// a the lower and upper bound of a - i, reading bound(i, a) negated and bound(a, i).
void printIntervals(const Region* r, std::ostream& out)
{
    uint32_t dim = r->dimension();
    const char* separator = "";
    for (uint32_t i = 1; i < dim; ++i) {
        dbm_bound_t lower = r->bound(0, i);
        dbm_bound_t upper = r->bound(i, 0);
        out << separator << clockName(i) << lowerOperator(lower);
        writeConstant(out, lower, true);
        out << "," << clockName(i) << upperOperator(upper);
        writeConstant(out, upper, false);
        separator = ",";
        for (uint32_t a = 1; a < i; ++a) {
            dbm_bound_t below = r->bound(i, a);
            dbm_bound_t above = r->bound(a, i);
            out << "," << clockName(a) << "-" << clockName(i) << lowerOperator(below);
            writeConstant(out, below, true);
            out << "," << clockName(a) << "-" << clockName(i) << upperOperator(above);
            writeConstant(out, above, false);
        }
    }
    // The trailing comma appears only when there are at least two clocks.
    if (dim > 2)
        out << ",";
}

// For each clock with a finite upper bound, the gap is that bound's constant minus the constant of
// bound(i, k). For example, x <= 10 with bound(x, k) holding 4 gives 6. When no clock has an upper
// bound, the result is infinity's constant.
int32_t largestUpperBoundGap(const Region* r, uint32_t k)
{
    constexpr int32_t none = dbm_bound_constant(DBM_INFINITY);
    bool found = false;
    int32_t largest = none;
    for (uint32_t i = 1; i < r->dimension(); ++i) {
        dbm_bound_t upper = r->bound(i, 0);
        if (!dbm_bound_is_finite(upper))
            continue;
        int32_t gap = dbm_bound_constant(upper) - dbm_bound_constant(r->bound(i, k));
        // found lets the first finite gap replace the initial value whatever its size.
        if (!found || gap > largest)
            largest = gap;
        found = true;
    }
    return largest;
}

} // namespace region
