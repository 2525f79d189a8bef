/*
 * Hands out headerless runs of 32-bit words carved from a chain of fixed-size pools, with one free
 * list per word count kept in heads_. allocate takes from the free list first, else bumps next_
 * through the current pool, and chains a fresh pool when the rest is too short. deallocate pushes
 * a block onto its list. The two C-style functions at the end forward to an allocator passed as an
 * untyped pointer.
 */
#include "base/DataAllocator.h"
#include "base/FileStreamBuffer.h"
#include "base/printers.h"

#include <cstring>
#include <memory>
#include <new>

// previous links to the older pool, so the chain from pool_ reaches every pool for destruction,
// reset and statistics.
struct DataAllocator::Pool {
    Pool* previous;
    uint32_t words[pool_words];
};

namespace {

constexpr uint32_t initial_heads = 145;
constexpr size_t pool_bytes = size_t(DataAllocator::pool_words) * sizeof(uint32_t);

// Words a free block needs for its link.
constexpr uint32_t link_words = (sizeof(uint32_t*) + sizeof(uint32_t) - 1) / sizeof(uint32_t);

// With 8-byte pointers link_words is 2, so allocate(1) takes a 2-word block and deallocate(p, 1)
// gives it back to list 2.
constexpr uint32_t block_words(uint32_t words) { return words < link_words ? link_words : words; }

// Links are copied bytewise: blocks are only 32-bit aligned.
uint32_t* next_free(const uint32_t* block)
{
    uint32_t* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void set_next_free(uint32_t* block, uint32_t* next) { std::memcpy(block, &next, sizeof next); }

} // namespace

// The first pool is created here, so construction itself can throw std::bad_alloc.
DataAllocator::DataAllocator() : heads_(initial_heads, nullptr), pool_(new Pool)
{
    pool_->previous = nullptr;
    next_ = pool_->words;
    end_ = pool_->words + pool_words;
}

DataAllocator::~DataAllocator()
{
    while (Pool* pool = pool_) {
        pool_ = pool->previous;
        delete pool;
    }
}

uint32_t*& DataAllocator::head(uint32_t words)
{
    // Grows with 8 spare slots past the index needed: a size of 145 asked for 200 becomes 208.
    // resize can throw std::bad_alloc.
    if (words >= heads_.size()) {
        heads_.resize(size_t(words) + 8, nullptr);
    }
    return heads_[words];
}

uint32_t* DataAllocator::allocate(uint32_t words)
{
    // The limit is checked before rounding, which cannot take a valid request past pool_words.
    if (words == 0 || words > pool_words) {
        return nullptr;
    }
    words = block_words(words);
    if (words < heads_.size() && heads_[words] != nullptr) {
        uint32_t* block = heads_[words];
        heads_[words] = next_free(block);
        return block;
    }
    // The block's free list exists before the block is handed out, so that
    // giving it back never allocates.
    head(words);
    // If, say, 3 words are left for a 5-word request, those 3 words go to list 3 and a new pool
    // starts.
    if (uint32_t(end_ - next_) < words) {
        // The unique_ptr frees the new pool if giving back the tail throws while growing heads_.
        // The allocator is then left as it was.
        std::unique_ptr<Pool> fresh(new Pool);
        uint32_t tail = uint32_t(end_ - next_);
        if (tail >= link_words) {  // a smaller rest cannot be linked
            deallocate(next_, tail);
        }
        Pool* pool = fresh.release();
        pool->previous = pool_;
        pool_ = pool;
        next_ = pool->words;
        end_ = pool->words + pool_words;
    }
    uint32_t* block = next_;
    next_ += words;
    return block;
}

void DataAllocator::deallocate(uint32_t* block, uint32_t words)
{
    if (words == 0) {
        return;
    }
    // Rounded as allocate rounds, so the block lands on the list it would be taken from.
    uint32_t*& list = head(block_words(words));
    set_next_free(block, list);
    list = block;
}

void DataAllocator::reset()
{
    // The newest pool is kept and rewound. end_ still marks its end.
    Pool* older = pool_->previous;
    while (older != nullptr) {
        Pool* pool = older;
        older = pool->previous;
        delete pool;
    }
    pool_->previous = nullptr;
    next_ = pool_->words;
    // heads_ keeps its size, so lists made before still exist and later deallocations of those
    // sizes still never allocate.
    for (uint32_t*& list : heads_) {
        list = nullptr;
    }
}

void DataAllocator::printStats(std::ostream& out) const
{
    size_t pools = 0;
    for (const Pool* pool = pool_; pool != nullptr; pool = pool->previous) {
        ++pools;
    }
    std::vector<size_t> free_bytes(heads_.size(), 0);
    size_t all_free = 0;
    for (size_t words = 0; words < heads_.size(); ++words) {
        // Every free block is walked, so the cost grows with the length of the free lists.
        for (const uint32_t* block = heads_[words]; block != nullptr; block = next_free(block)) {
            free_bytes[words] += words * sizeof(uint32_t);
        }
        all_free += free_bytes[words];
    }
    size_t total = pools * pool_bytes;
    size_t room = size_t(end_ - next_) * sizeof(uint32_t);
    out << "DataAllocator stats: " << pools << " pools allocated\n";
    base::printStatLine(out, "Total memory             ", total);
    // Tails shorter than link_words, left behind in older pools, count here as in use.
    base::printStatLine(out, "Memory allocated         ", total - room - all_free);
    base::printStatLine(out, "Available in current pool", room);
    base::printStatLine(out, "Deallocated available    ", all_free);
    out << "Details of deallocated memory:";
    for (size_t words = 0; words < heads_.size(); ++words) {
        if (free_bytes[words] != 0) {
            out << " [" << words << "]=";
            base::printMemorySize(out, free_bytes[words]);
        }
    }
    out << "\n";
}

void DataAllocator::printStats(FILE* out) const
{
    io::FileStreamBuffer buffer(out);  // flushes the FILE when done
    std::ostream stream(&buffer);
    printStats(stream);
}

// allocator must point to a DataAllocator. A null from allocate is passed through, and
// std::bad_alloc propagates to the caller.
uint32_t* base_data_allocator_allocate(uint32_t words, void* allocator)
{
    return static_cast<DataAllocator*>(allocator)->allocate(words);
}

void base_data_allocator_deallocate(uint32_t* block, uint32_t words, void* allocator)
{
    static_cast<DataAllocator*>(allocator)->deallocate(block, words);
}
