/*
 * Turns a closed zone into a compact block of words and back, and compares a zone with such a
 * block without always decoding it. The writer chooses among a full form (every off-diagonal
 * entry) and two minimal forms (the zone's minimal constraints, indexed by a bit matrix or by
 * packed (i, j) couples), with 32-bit or 16-bit bounds, taking whichever is smallest.
 * for_each_constraint is the single reader of the minimal layout: dbm_read_encoded uses it to
 * rebuild and close the zone, and the relation functions use it to test constraints directly. Both
 * sides must agree on the order of bounds (ascending entry index) and on the padding of 16-bit
 * halves.
 */
#include "dbm/encoded.h"
#include "dbm/dbm.h"
#include "dbm/minimal.h"
#include "dbm/scratch.h"
#include "dbm/touched.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Mask of header bits 0-15 and the largest dimension a header can hold.
constexpr uint32_t max_encoded_dim = 0xffff;
// Counts of 1024 or more do not fit the 10 header bits 22-31 and move to word 1.
constexpr uint32_t long_count = 1024;
constexpr uint32_t long_count_flag = 1u << 21;
// Sentinel for DBM_INFINITY in a 16-bit half; fits16 keeps every finite bound's magnitude below
// it, so no finite bound decodes as infinite.
constexpr int32_t infinity16 = 32766;

// Bit 2 of the form marks the minimal forms 4-7; bit 0 marks the 16-bit forms 1, 5 and 7.
constexpr uint32_t header_form(uint32_t header) { return (header >> 16) & 7; }
constexpr bool is_minimal_form(uint32_t form) { return (form & 4) != 0; }
constexpr bool is_16bit_form(uint32_t form) { return (form & 1) != 0; }

// Flushes stderr before exiting with status 2, so the message is out before the process ends.
[[noreturn]] void fatal(const char* message)
{
    std::fputs(message, stderr);
    std::fflush(stderr);
    std::exit(2);
}

[[noreturn]] void fatal_read()
{
    fatal("\033[1;31mVAKORU 3.5.3 fatal error: invalid encoded DBM to read\033[0;0m\n");
}

[[noreturn]] void fatal_relation()
{
    fatal("\033[1;31mVAKORU 3.5.3 fatal error: invalid encoded DBM to compute relation with\033[0;0m\n");
}

// Keeps only the low 16 bits; the caller has checked fits16, so e.g. -3 becomes 0xFFFD and comes
// back unchanged.
inline uint32_t to16(dbm_bound_t raw)
{
    return uint16_t(raw == DBM_INFINITY ? infinity16 : raw);
}

// Sign-extends the half: 0xFFFD reads as -3, and only 32766 maps back to DBM_INFINITY.
inline dbm_bound_t from16(uint32_t half)
{
    int32_t value = int16_t(uint16_t(half));
    return value == infinity16 ? DBM_INFINITY : value;
}

// Index width code and couple bits of the couple forms.
constexpr uint32_t couple_width_code(uint32_t dim) { return dim <= 16 ? 0 : dim <= 256 ? 1 : 2; }
// Codes 0, 1 and 2 give 4, 8 and 16 bits per index, so a couple takes 8, 16 or 32 bits and a word
// holds 4, 2 or 1 couples.
constexpr uint32_t couple_index_bits(uint32_t code) { return 4u << code; }

// Writes values as 32-bit words or as 16-bit halves (the first in the low
// half, an odd count padded with a zero half); returns the end.
class BoundWriter {
public:
    BoundWriter(uint32_t* out, bool half) : out_(out), half_(half) {}

    // In half mode the first put overwrites the whole word (clearing its high half) and the second
    // ORs into the high half, so the block need not be zeroed.
    void put(dbm_bound_t raw)
    {
        if (!half_) {
            *out_++ = uint32_t(raw);
        } else if (!pending_) {
            *out_ = to16(raw);
            pending_ = true;
        } else {
            *out_++ |= to16(raw) << 16;
            pending_ = false;
        }
    }
    // With an odd count the last word holds only a low half, yet it is still part of the bounds
    // area.
    uint32_t* end() { return pending_ ? out_ + 1 : out_; }

private:
    uint32_t* out_;
    bool half_;
    bool pending_ = false;
};

// Half mode: bound 5 is the high half of word 2, bound 4 its low half.
inline dbm_bound_t get_bound(const uint32_t* bounds, uint32_t index, bool half)
{
    if (!half) {
        return dbm_bound_t(bounds[index]);
    }
    uint32_t word = bounds[index >> 1];
    return from16((index & 1) ? word >> 16 : word);
}

uint32_t* allocate_block(void* data, base_allocate_words_f allocate, uint32_t offset, uint64_t size)
{
    // The sum is taken in 64 bits, so an offset plus size above UINT32_MAX yields null instead of
    // wrapping to a short block.
    if (uint64_t(offset) + size > UINT32_MAX) {
        return nullptr;
    }
    return allocate(uint32_t(offset + size), data);
}

bool fits16(const dbm_bound_t* dbm, uint32_t dim)
{
    return dbm_bound_magnitude(dbm, dim) < uint32_t(infinity16);
}

uint32_t* write_header_only(uint32_t header, void* data, base_allocate_words_f allocate, uint32_t offset)
{
    uint32_t* block = allocate_block(data, allocate, offset, 1);
    if (block != nullptr) {
        block[offset] = header;
    }
    return block;
}

uint32_t* write_full(const dbm_bound_t* dbm, uint32_t dim, bool half, void* data,
                     base_allocate_words_f allocate, uint32_t offset)
{
    // dim * (dim - 1) is always even, so the 16-bit size entries / 2 is exact and no padding half
    // is needed.
    uint64_t entries = uint64_t(dim) * (dim - 1);
    uint32_t* block = allocate_block(data, allocate, offset, 1 + (half ? entries / 2 : entries));
    if (block == nullptr) {
        return nullptr;
    }
    uint32_t* out = block + offset;
    // Full forms carry no count: the reader derives the entry count from dim alone.
    out[0] = dim | (half ? DBM_ENCODED_FULL16 : DBM_ENCODED_FULL32) << 16;
    BoundWriter writer(out + 1, half);
    for (uint32_t i = 0; i < dim; ++i) {
        for (uint32_t j = 0; j < dim; ++j) {
            if (i != j) {
                writer.put(dbm[i * dim + j]);
            }
        }
    }
    return block;
}

// dim 0, 1 and 2: the header alone, the unconstrained header or a full form.
uint32_t* write_small(const dbm_bound_t* dbm, uint32_t dim, void* data, base_allocate_words_f allocate,
                      uint32_t offset)
{
    // Dimensions 0 and 1 store only dim as the header (form FULL32, no entries); dbm_read_encoded
    // and relation_by_dimension expect exactly that.
    if (dim < 2) {
        return write_header_only(dim, data, allocate, offset);
    }
    // dbm[1] is entry (0, 1) and dbm[2] entry (1, 0); these values mean the unconstrained zone of
    // one clock.
    if (dbm[1] == DBM_ZERO_WEAK && dbm[2] == DBM_INFINITY) {
        return write_header_only(dbm_encoded_unconstrained(2), data, allocate, offset);
    }
    // Only the two off-diagonal entries are measured, and the 16-bit full form is chosen whenever
    // both fit, whatever try16 says.
    uint32_t magnitude = 0;
    for (uint32_t index = 1; index <= 2; ++index) {
        dbm_bound_t v = dbm[index];
        if (v != DBM_INFINITY) {
            magnitude |= uint32_t(v >= 0 ? v : -(v + 1));
        }
    }
    return write_full(dbm, dim, magnitude < uint32_t(infinity16), data, allocate, offset);
}

// Calls visit(i, j, bound) for the stored constraints of a minimal form
// with count > 0, in their order, while it answers true; answers whether
// all were visited.
template <typename Visit>
bool for_each_constraint(const uint32_t* encoded, Visit visit)
{
    uint32_t header = encoded[0];
    uint32_t dim = header & max_encoded_dim;
    uint32_t form = header_form(header);
    bool half = is_16bit_form(form);
    bool long_form = (header & long_count_flag) != 0;
    // The count sits in word 1 with the long flag, else in bits 22-31; the bounds start after it.
    uint32_t n = long_form ? encoded[1] : header >> 22;
    const uint32_t* bounds = encoded + (long_form ? 2 : 1);
    // The index area begins after the bounds, rounded up to whole words as BoundWriter::end rounds
    // them.
    const uint32_t* index = bounds + (half ? (uint64_t(n) + 1) / 2 : n);
    if (form == DBM_ENCODED_BITS32 || form == DBM_ENCODED_BITS16) {
        uint32_t k = 0;
        for (uint32_t w = 0, words = dbm_bit_matrix_words(dim); w < words && k < n; ++w) {
            for (uint32_t set = index[w]; set != 0 && k < n; set &= set - 1) {
                // A bit's position is the entry index i * dim + j, so division and remainder
                // recover the clock pair.
                uint32_t position = w * 32 + uint32_t(__builtin_ctz(set));
                if (!visit(position / dim, position % dim, get_bound(bounds, k++, half))) {
                    return false;
                }
            }
        }
        return true;
    }
    // Example for dim 10: width 4, four couples per word, so couple 5 is bits 8-15 of index word
    // 1, i in its low 4 bits and j in the next 4.
    uint32_t width = couple_index_bits((header >> 19) & 3);
    uint32_t per_word = 32 / (2 * width);
    uint32_t mask = (1u << width) - 1;
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t couple = index[k / per_word] >> (k % per_word * 2 * width);
        if (!visit(couple & mask, (couple >> width) & mask, get_bound(bounds, k, half))) {
            return false;
        }
    }
    return true;
}

// The relation of the zone to a full form, compared as dbm_relation does.
int relation_full(const dbm_bound_t* dbm, uint32_t dim, const uint32_t* encoded, bool exact)
{
    bool half = is_16bit_form(header_form(encoded[0]));
    const uint32_t* stored = encoded + 1;
    bool zone_looser = false;
    bool zone_tighter = false;
    uint32_t k = 0;
    for (uint32_t i = 0; i < dim; ++i) {
        for (uint32_t j = 0; j < dim; ++j) {
            if (i == j) {
                continue;
            }
            dbm_bound_t mine = dbm[i * dim + j];
            dbm_bound_t theirs = get_bound(stored, k++, half);
            zone_looser |= mine > theirs;
            zone_tighter |= mine < theirs;
            // Without exact, one looser entry already rules out inclusion; with exact, a looser
            // and a tighter entry rule out both inclusions.
            if (zone_looser && (zone_tighter || !exact)) {
                return DBM_DIFFERENT;
            }
        }
    }
    // Not looser anywhere means included; without exact, equality is folded into DBM_SUBSET.
    if (!exact) {
        return DBM_SUBSET;
    }
    return zone_looser ? DBM_SUPERSET : zone_tighter ? DBM_SUBSET : DBM_EQUAL;
}

// Whether the zone satisfies every constraint of a minimal form.
int relation_minimal_cheap(const dbm_bound_t* dbm, uint32_t dim, const uint32_t* encoded)
{
    // The unconstrained header stores no constraints, and every zone lies within the unconstrained
    // one.
    if (encoded[0] == dbm_encoded_unconstrained(dim)) {
        return DBM_SUBSET;
    }
    // The encoded zone is the closure of these constraints, so a closed zone that satisfies each
    // of them is included in it.
    bool included = for_each_constraint(encoded, [dbm, dim](uint32_t i, uint32_t j, dbm_bound_t bound) {
        return bound >= dbm[i * dim + j];
    });
    return included ? DBM_SUBSET : DBM_DIFFERENT;
}

// The zone against every constraint of a minimal form: looser when one of
// its entries is above the stored (closed) bound there, so the zone is not
// included; tighter when one is below, so the encoded zone is not
// included. The pass stops once both are known.
struct MinimalComparison {
    bool looser = false;
    bool tighter = false;
};

MinimalComparison compare_minimal(const dbm_bound_t* dbm, uint32_t dim, const uint32_t* encoded)
{
    MinimalComparison result;
    if (encoded[0] == dbm_encoded_unconstrained(dim)) {
        return result;
    }
    for_each_constraint(encoded, [dbm, dim, &result](uint32_t i, uint32_t j, dbm_bound_t bound) {
        dbm_bound_t mine = dbm[i * dim + j];
        result.looser |= mine > bound;
        result.tighter |= mine < bound;
        return !(result.looser && result.tighter);
    });
    return result;
}

// Step shared by both relations: a dimension of at most 1 or a different
// dimension. Answers -1 when the encoding must be looked at.
int relation_by_dimension(const dbm_bound_t* dbm, uint32_t dim, uint32_t header, bool exact)
{
    uint32_t encoded_dim = header & max_encoded_dim;
    // Header 1 is the only dimension-1 encoding dbm_write_encoded makes; every other header with a
    // matching dimension goes on to the form.
    if (header != 1 && encoded_dim == dim) {
        return -1;
    }
    // A closed one-clock zone equals the stored one only when its single entry is DBM_ZERO_WEAK;
    // any mismatch in dimension gives DBM_DIFFERENT.
    if (dim == 1 && encoded_dim == 1 && dbm[0] == DBM_ZERO_WEAK) {
        return exact ? DBM_EQUAL : DBM_SUBSET;
    }
    return DBM_DIFFERENT;
}

} // namespace

uint32_t dbm_bound_magnitude(const dbm_bound_t* dbm, uint32_t dim)
{
    uint64_t entries = uint64_t(dim) * dim;
    uint32_t magnitude = 0;
    for (uint64_t index = 0; index + 1 < entries; index += 2) {
        for (uint64_t k = index; k < index + 2; ++k) {
            dbm_bound_t v = dbm[k];
            if (v != DBM_INFINITY) {
                // -(v + 1) maps negatives to non-negatives without overflow even for INT32_MIN: -5
                // gives 4, and 3 | 4 is 7.
                magnitude |= uint32_t(v >= 0 ? v : -(v + 1));
            }
        }
    }
    return magnitude;
}

uint32_t* dbm_write_encoded(const dbm_bound_t* dbm, uint32_t dim, bool minimal, bool try16, void* data,
                            base_allocate_words_f allocate, base_deallocate_words_f deallocate,
                            uint32_t offset)
{
    // Larger dimensions do not fit header bits 0-15.
    if (dim > max_encoded_dim) {
        return nullptr;
    }
    // Dimensions below 3 always take write_small, whatever minimal and try16 say.
    if (dim < 3) {
        return write_small(dbm, dim, data, allocate, offset);
    }
    if (!minimal) {
        return write_full(dbm, dim, try16 && fits16(dbm, dim), data, allocate, offset);
    }
    // Holds the minimal-graph bit matrix, whose positions are entry indices, while the analyzed
    // writer runs; it is released on return.
    dbm_detail::ScratchWords<dbm_bit_matrix_words(dbm_detail::scratch_dim)> bits(dbm_bit_matrix_words(dim));
    if (!bits.ok()) {
        return nullptr;
    }
    uint32_t n = dbm_minimal_graph(dbm, dim, bits.get());
    return dbm_write_encoded_analyzed(dbm, dim, bits.get(), n, try16, data, allocate, deallocate, offset);
}

uint32_t* dbm_write_encoded_analyzed(const dbm_bound_t* dbm, uint32_t dim, uint32_t* bits, uint32_t n,
                                     bool try16, void* data, base_allocate_words_f allocate,
                                     base_deallocate_words_f, uint32_t offset)
{
    if (dim > max_encoded_dim) {
        return nullptr;
    }
    if (dim < 3) {
        return write_small(dbm, dim, data, allocate, offset);
    }
    // n may shrink here, and bits loses the same entries, so the count and the set bits agree for
    // the writer below.
    n = dbm_drop_implicit_lower(dbm, dim, bits, n);
    if (n == 0) {
        return write_header_only(dbm_encoded_unconstrained(dim), data, allocate, offset);
    }
    bool half = try16 && fits16(dbm, dim);
    // The header, a count word for long counts, and the bounds. Example dim 20, n 30, half: 1 + 15
    // = 16 words; couples of 8-bit indices add 30 * 16 / 32 = 15 words (31 in all), against a full
    // form of 1 + 190 words.
    uint64_t header_part = 1 + (n >= long_count ? 1 : 0) + (half ? (uint64_t(n) + 1) / 2 : n);
    uint64_t bit_size = header_part + dbm_bit_matrix_words(dim);
    uint32_t width_code = couple_width_code(dim);
    uint64_t couple_bits = uint64_t(n) * 2 * couple_index_bits(width_code);
    uint64_t couple_size = header_part + (couple_bits + 31) / 32;
    uint64_t entries = uint64_t(dim) * (dim - 1);
    uint64_t full_size = 1 + (half ? entries / 2 : entries);
    // On a tie the full form wins, and among the minimal forms the bit form wins.
    if (full_size <= bit_size && full_size <= couple_size) {
        return write_full(dbm, dim, half, data, allocate, offset);
    }
    bool bit_form = bit_size <= couple_size;
    uint32_t* block = allocate_block(data, allocate, offset, bit_form ? bit_size : couple_size);
    if (block == nullptr) {
        return nullptr;
    }
    uint32_t* out = block + offset;
    uint32_t form = (bit_form ? DBM_ENCODED_BITS32 : DBM_ENCODED_COUPLES32) | (half ? 1 : 0);
    uint32_t header = dim | form << 16 | (bit_form ? 0 : width_code << 19);
    uint32_t* bounds = out + 1;
    // Bits 22-31 would hold only the low 10 bits of the count, so larger counts go to word 1 and
    // the bounds move one word down.
    if (n >= long_count) {
        header |= long_count_flag;
        out[1] = n;
        ++bounds;
    } else {
        header |= n << 22;
    }
    out[0] = header;
    BoundWriter writer(bounds, half);
    uint32_t words = dbm_bit_matrix_words(dim);
    // Bounds go out in ascending entry index, the same order for_each_constraint reads them back.
    for (uint32_t w = 0; w < words; ++w) {
        for (uint32_t set = bits[w]; set != 0; set &= set - 1) {
            writer.put(dbm[w * 32 + uint32_t(__builtin_ctz(set))]);
        }
    }
    uint32_t* index = writer.end();
    if (bit_form) {
        for (uint32_t w = 0; w < words; ++w) {
            index[w] = bits[w];
        }
        return block;
    }
    uint32_t width = couple_index_bits(width_code);
    uint32_t per_word = 32 / (2 * width);
    uint32_t k = 0;
    for (uint32_t w = 0; w < words; ++w) {
        for (uint32_t set = bits[w]; set != 0; set &= set - 1, ++k) {
            uint32_t position = w * 32 + uint32_t(__builtin_ctz(set));
            // Example dim 10, position 23: i = 2, j = 3, couple 0x32 with 4-bit indices.
            uint32_t couple = position / dim | (position % dim) << width;
            uint32_t shift = k % per_word * 2 * width;
            // The first couple of each word clears it, because the allocated block may hold old
            // contents.
            if (shift == 0) {
                index[k / per_word] = 0;
            }
            index[k / per_word] |= couple << shift;
        }
    }
    return block;
}

uint32_t dbm_read_encoded(dbm_bound_t* dbm, const uint32_t* encoded)
{
    uint32_t header = encoded[0];
    uint32_t dim = header & max_encoded_dim;
    uint32_t form = header_form(header);
    // Forms 2 and 3 fall through to the switch and end the process, even for small dimensions.
    if (dim < 2 && form != 2 && form != 3) {
        if (dim == 1) {
            dbm[0] = DBM_ZERO_WEAK;
        }
        return dim;
    }
    switch (form) {
    case DBM_ENCODED_FULL32:
    case DBM_ENCODED_FULL16: {
        bool half = form == DBM_ENCODED_FULL16;
        uint32_t k = 0;
        for (uint32_t i = 0; i < dim; ++i) {
            for (uint32_t j = 0; j < dim; ++j) {
                // The off-diagonal entries are read row by row, skipping the diagonal, in the
                // order write_full stored them.
                dbm[i * dim + j] = i == j ? DBM_ZERO_WEAK : get_bound(encoded + 1, k++, half);
            }
        }
        return dim;
    }
    case DBM_ENCODED_BITS32:
    case DBM_ENCODED_BITS16:
    case DBM_ENCODED_COUPLES32:
    case DBM_ENCODED_COUPLES16:
        // The unconstrained header stores nothing, so dbm_init alone rebuilds it and no closure is
        // needed.
        dbm_init(dbm, dim);
        if (header != dbm_encoded_unconstrained(dim)) {
            // A row without constraints stays unbounded, so its pivot
            // changes nothing: only the other pivots are applied.
            dbm_detail::TouchedSet sources(dim);
            // Row 0 holds the finite lower bounds that dbm_init sets, so its pivot can change
            // entries even without stored constraints.
            sources.mark(0);
            for_each_constraint(encoded, [dbm, dim, &sources](uint32_t i, uint32_t j, dbm_bound_t bound) {
                dbm[i * dim + j] = bound;
                sources.mark(i);
                return true;
            });
            // When fits() is false, the full closure is run instead; it applies every pivot and
            // yields the same closed zone.
            if (sources.fits()) {
                dbm_close_touched(dbm, dim, sources.words());
            } else {
                dbm_close(dbm, dim);
            }
        }
        return dim;
    default:
        fatal_read();
    }
}

int dbm_relation_encoded(const dbm_bound_t* dbm, uint32_t dim, const uint32_t* encoded, dbm_bound_t* scratch)
{
    uint32_t header = encoded[0];
    // A scratch matrix asks for the exact relation; without one only inclusion is tested.
    int by_dimension = relation_by_dimension(dbm, dim, header, scratch != nullptr);
    if (by_dimension >= 0) {
        return by_dimension;
    }
    uint32_t form = header_form(header);
    if (form == 2 || form == 3) {
        fatal_relation();
    }
    if (!is_minimal_form(form)) {
        return relation_full(dbm, dim, encoded, scratch != nullptr);
    }
    // A minimal form is decoded and compared exactly, since its stored entries alone cannot show
    // that the encoded zone is included in the zone.
    if (scratch != nullptr) {
        dbm_read_encoded(scratch, encoded);
        return dbm_relation(dbm, scratch, dim);
    }
    return relation_minimal_cheap(dbm, dim, encoded);
}

int dbm_relation_encoded_lazy(const dbm_bound_t* dbm, uint32_t dim, const uint32_t* encoded,
                              dbm_bound_t* scratch)
{
    uint32_t header = encoded[0];
    int by_dimension = relation_by_dimension(dbm, dim, header, scratch != nullptr);
    if (by_dimension >= 0) {
        return by_dimension;
    }
    uint32_t form = header_form(header);
    if (form == 2 || form == 3) {
        fatal_relation();
    }
    if (!is_minimal_form(form)) {
        return relation_full(dbm, dim, encoded, scratch != nullptr);
    }
    if (scratch == nullptr) {
        return relation_minimal_cheap(dbm, dim, encoded);
    }
    MinimalComparison comparison = compare_minimal(dbm, dim, encoded);
    // Not looser at any stored constraint means included, and that is answered DBM_SUBSET even
    // when the zones are equal.
    if (!comparison.looser) {
        return DBM_SUBSET;
    }
    if (comparison.tighter) {
        return DBM_DIFFERENT;
    }
    // Only a zone that is looser somewhere and tighter nowhere needs decoding, to tell
    // DBM_SUPERSET from DBM_DIFFERENT.
    dbm_read_encoded(scratch, encoded);
    return dbm_relation(dbm, scratch, dim);
}

int dbm_relation_encoded_within(const dbm_bound_t* dbm, uint32_t dim, const uint32_t* encoded,
                                dbm_bound_t* scratch, int possible, bool lazy)
{
    // possible is a mask, so DBM_EQUAL (3) means both relations can hold and lands in the default
    // case.
    switch (possible) {
    case DBM_DIFFERENT:
        return DBM_DIFFERENT;
    case DBM_SUBSET:
        // Equality is ruled out, so the inclusion test alone is exact.
        return dbm_relation_encoded(dbm, dim, encoded, nullptr);
    case DBM_SUPERSET:
        // The lazy test answers DBM_SUBSET only for an included zone.
        return dbm_relation_encoded_lazy(dbm, dim, encoded, scratch);
    default:
        return lazy ? dbm_relation_encoded_lazy(dbm, dim, encoded, scratch)
                    : dbm_relation_encoded(dbm, dim, encoded, scratch);
    }
}
