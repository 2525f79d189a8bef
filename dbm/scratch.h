#ifndef DBM_SCRATCH_H
#define DBM_SCRATCH_H

// Scratch words sized by the dimension: on the stack for the sizes the
// engine uses, on the heap beyond. The heap request may fail; callers test
// ok() and report the failure by their result.

#include <cstdint>
#include <cstdlib>

namespace dbm_detail {

template <uint32_t StackWords>
class ScratchWords {
public:
    explicit ScratchWords(uint64_t words)
        : words_(words <= StackWords ? stack_
                                     : static_cast<uint32_t*>(std::malloc(words * sizeof(uint32_t))))
    {
    }
    ~ScratchWords()
    {
        if (words_ != stack_) {
            std::free(words_);
        }
    }
    ScratchWords(const ScratchWords&) = delete;
    ScratchWords& operator=(const ScratchWords&) = delete;

    bool ok() const { return words_ != nullptr; }
    uint32_t* get() { return words_; }

private:
    uint32_t stack_[StackWords];
    uint32_t* words_;
};

// Class and path arrays of the minimal graph (4 x dim words) and its bit
// matrix, for zones of up to 256 clocks without the heap.
constexpr uint32_t scratch_dim = 256;

} // namespace dbm_detail

#endif
