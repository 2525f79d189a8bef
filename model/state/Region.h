#ifndef MODEL_REGION_H
#define MODEL_REGION_H

// The engine's zone block: one array of 32-bit words, the dimension D
// first (the number of clocks, the reference clock 0 and the time clock
// included), then the D x D raw bounds row-major: bound (i, j), at word
// 1 + i * D + j, bounds x_i - x_j. A block can live inside a state, in a
// store's entry or on its own on the heap.
//
// The dimension word keeps D in its low 8 bits: D is at most 255
// (region::maxDimension). Models with more clocks are refused before any
// block is made; the layout functions assert it.
//
// Unless a function says otherwise, zones are closed and not empty, two
// zones handed to one function have the same dimension, and clock indices
// are below D. Text forms take the clock names from ClockInfo.

#include "base/allocator.h"
#include "cdd/CDD.h"
#include "dbm/bound.h"

#include <cstdint>
#include <memory>
#include <ostream>

struct Region {
    uint32_t dimensionWord;

    uint32_t dimension() const { return dimensionWord & 0xff; }
    dbm_bound_t* bounds() { return reinterpret_cast<dbm_bound_t*>(this) + 1; }
    const dbm_bound_t* bounds() const { return reinterpret_cast<const dbm_bound_t*>(this) + 1; }
    dbm_bound_t& bound(uint32_t i, uint32_t j) { return bounds()[i * dimension() + j]; }
    dbm_bound_t bound(uint32_t i, uint32_t j) const { return bounds()[i * dimension() + j]; }
};

namespace region {

constexpr uint32_t maxDimension = 255;

// The words of a block: D * D + 1.
constexpr uint32_t words(uint32_t dim) { return dim * dim + 1; }

// Whether a copy of D x D bounds runs the word loop (fewer than 200
// bounds) rather than one block copy.
constexpr bool copiesByWordLoop(uint32_t dim) { return dim * dim < 200; }

// --- Layout and lifetime --------------------------------------------------

// A new heap block whose bounds start 32-byte aligned, laid out by
// initialise. Throws std::bad_alloc when memory is exhausted. Free it with
// destroy.
Region* allocate(uint32_t dim, bool init);

// Lays a block out in the caller's memory (region::words(dim) words);
// null for a null block.
Region* construct(uint32_t dim, bool init, void* block);

// Writes the dimension word and, with init, the unconstrained zone
// (dbm_init: every clock at least 0). Returns the block.
Region* initialise(void* block, uint32_t dim, bool init);

// Frees a block from allocate or clone; null is ignored.
void destroy(Region* r);

// --- Copies ---------------------------------------------------------------

// Copies src's bounds over dst's; dst's dimension word must already be
// src's and is not written.
void copyTo(const Region* src, Region* dst);

// copyTo(src, dst); returns dst.
Region* assign(Region* dst, const Region* src);

// Copies D x D bounds from a bare matrix into dst (dimension dim).
void assignBounds(Region* dst, const dbm_bound_t* bounds, uint32_t dim);

// A new heap block holding the same zone (destroy it).
Region* clone(const Region* src);

// A clone whose finite upper bounds are all made non-strict.
Region* cloneRelaxedUp(const Region* src);

// A heap block that is destroyed with its owner.
struct Destroy {
    void operator()(Region* r) const { destroy(r); }
};
using Owned = std::unique_ptr<Region, Destroy>;
// An owned clone.
inline Owned copyOf(const Region* src) { return Owned(clone(src)); }

// --- Constraints ----------------------------------------------------------

// x_i - x_j < bound when strict, <= bound otherwise; false when the zone
// becomes empty (it is left marked as the zone library marks it).
bool constrain(Region* r, uint32_t i, uint32_t j, int32_t bound, bool strict);

// x_clock = value (1 <= clock < D); false when the zone becomes empty.
bool constrainEqual(Region* r, uint32_t clock, int32_t value);

// a := a intersected with b. When that is empty, bound (0, 0) of a
// becomes the strict bound 0 (raw 0) and the answer is false.
bool intersect(Region* a, const Region* b);
// a := a within b's upper bounds on the clocks; empty as intersect.
bool intersectUpperBounds(Region* a, const Region* b);

// Every clock equal to 0 and to every other clock, except that the time
// clock (ClockInfo::timeClock(), when below D) has no upper bound against
// the others. Returns D; for D = 0 nothing is written.
uint32_t initZero(Region* r);

// --- Comparisons ----------------------------------------------------------

// 0 neither contains the other, 1 a contains b, 2 a is contained in b,
// 3 equal. Any other answer of the zone library throws Bug.
int relation(const Region* a, const Region* b);
// Whether an answer of relation says that a is included in or equals b.
constexpr bool isIncluded(int relation) { return relation == 2 || relation == 3; }
// a is included in or equals b.
bool includedIn(const Region* a, const Region* b);

// The same dimension and the same bounds word for word.
bool equals(const Region* a, const Region* b);

// --- Encoding and diagrams ------------------------------------------------

// dbm_write_encoded of the zone with these arguments (see dbm/encoded.h):
// the encoding in a block from allocate, from word offset on; null when
// allocate answered null.
uint32_t* pack(const Region* r, bool minimal, bool try16, void* data, base_allocate_words_f allocate,
               base_deallocate_words_f deallocate, uint32_t offset);

// Decodes an encoding into r's bounds and returns the encoded dimension;
// r's dimension word is not written and must already be that dimension.
uint32_t unpack(Region* r, const uint32_t* encoded);

// The relation of r to the encoded zone, as relation answers it (see
// dbm_relation_encoded for what a null scratch matrix gives).
int relationPacked(const Region* r, const uint32_t* encoded, dbm_bound_t* scratch);

// The diagram of the zone; the diagram library must be started.
CDD toCDD(const Region* r);

// --- Text forms -----------------------------------------------------------

// name_i "-" name_j, then "<=" c (odd raw) or "<" c (even raw), c = raw >> 1.
void printConstraint(std::ostream& out, uint32_t i, uint32_t j, dbm_bound_t raw);

// The finite bounds in row-major order, separated by ", ": "x<=5" for an
// upper bound, "x-y<3" for a difference, "x>=2" / "x>0" for a lower bound
// (the bound x >= 0 is left out). Diagonal bounds are not written.
void printConstraints(const Region* r, std::ostream& out);

// The same bounds, each preceded by " and ": "x<=5", "x<y+3", "x<=y",
// "x<y-3"; lower bounds other than x >= 0 and x > 0 as "x>=2".
void printConjunction(const Region* r, std::ostream& out);

// Per clock its interval "x>=0,x<=5" ("inf" for no bound), then per lower
// clock a its difference "a-x>=-3,a-x<=4", all separated by ","; with
// more than one clock besides the reference clock a "," ends the text.
void printIntervals(const Region* r, std::ostream& out);

// For clock k: the largest u_i - c_ik over the clocks i >= 1 with a finite
// upper bound u_i (c_ik the constant of bound (i, k)); 0x3fffffff when no
// clock has a finite upper bound.
int32_t largestUpperBoundGap(const Region* r, uint32_t k);

} // namespace region

#endif
