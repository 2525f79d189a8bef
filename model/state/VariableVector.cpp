/*
 * Lays a count-prefixed run of 32-bit values into a heap or caller block, fills it from a
 * VariableInfo table, and copies, compares or prints it; every copy and comparison covers this
 * vector's own count, never the other's.
 */
#include "model/state/VariableVector.h"

#include "base/words.h"
#include "model/tables/VariableInfo.h"

#include <cassert>
#include <new>

VariableVector* VariableVector::construct(uint32_t n, void* block)
{
    return block ? new (block) VariableVector(n) : nullptr;
}

VariableVector* VariableVector::allocate(uint32_t n)
{
    // The block is words(n) ints: for n = 3 that is 4 words, the count and then three values.
    return construct(n, ::operator new(words(n) * sizeof(int32_t)));
}

void VariableVector::destroy(VariableVector* vector)
{
    ::operator delete(vector);
}

void VariableVector::setInitialValues(const VariableInfo& table)
{
    assert(uint32_t(table.size()) <= count_);
    for (int row = 0; row < table.size(); ++row)
        values()[row] = table.getVariable(row).initialValue;
}

void VariableVector::assign(const VariableVector& other)
{
    if (&other != this)
        base_copy_words(values(), other.values(), count_);
}

bool VariableVector::equals(const VariableVector& other) const
{
    return base_equal_words(values(), other.values(), count_);
}

void VariableVector::print(const VariableInfo& table, std::ostream& out) const
{
    for (const auto& row : table.rows())
        out << row.name << "=" << values()[row.index] << " ";
}
