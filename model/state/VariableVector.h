#ifndef MODEL_VARIABLE_VECTOR_H
#define MODEL_VARIABLE_VECTOR_H

// The values of one variable table (the integer or the meta VariableInfo)
// in a block of 32-bit words: the count n, then n values in the order of
// the table's rows. A state block holds two of them.

#include <cstdint>
#include <ostream>

class VariableInfo;

class VariableVector {
public:
    // The words of a vector of n values: n + 1.
    static constexpr uint32_t words(uint32_t n) { return n + 1; }

    // Writes the count n into the block (words(n) words) and leaves the
    // values as the block holds them; null for a null block.
    static VariableVector* construct(uint32_t n, void* block);

    // A vector of n values on the heap, values unset; free it with destroy.
    // Throws std::bad_alloc when memory is exhausted.
    static VariableVector* allocate(uint32_t n);
    // Frees a vector from allocate; null is ignored.
    static void destroy(VariableVector* vector);

    uint32_t size() const { return count_; }
    int32_t* values() { return reinterpret_cast<int32_t*>(this) + 1; }
    const int32_t* values() const { return reinterpret_cast<const int32_t*>(this) + 1; }

    // values[row.index] = row.initialValue for every row of the table,
    // whose rows must lie within this vector.
    void setInitialValues(const VariableInfo& table);

    // Copies this vector's count of values from the other (which holds at
    // least as many).
    void assign(const VariableVector& other);

    // Whether this vector's count of values are pairwise equal to the
    // other's first ones.
    bool equals(const VariableVector& other) const;

    // Per row of the table: its name, "=", its value, " ".
    void print(const VariableInfo& table, std::ostream& out) const;

    VariableVector(const VariableVector&) = delete;
    VariableVector& operator=(const VariableVector&) = delete;

private:
    explicit VariableVector(uint32_t count) : count_(count) {}
    ~VariableVector() = default;

    uint32_t count_;
};

#endif
