#ifndef PARSER_FRAGMENT_STACK_H
#define PARSER_FRAGMENT_STACK_H

#include "parser/parsed/expression.h"

#include <cstdint>
#include <vector>

namespace VEKT {

// The finished sub-expressions of a builder, innermost last. Fragments are
// addressed either from the top (0 is the top) or by their 1-based position
// from the bottom, which is what the size was right after they were pushed.
// Removing never goes below the bottom: asking for more than there is
// removes what there is.
class FragmentStack {
public:
    void push(const expression_t& fragment) { fragments.push_back(fragment); }
    // Removes the top `count` fragments (all of them when fewer are held).
    void pop(int32_t count = 1);
    int32_t size() const { return static_cast<int32_t>(fragments.size()); }
    bool empty() const { return fragments.empty(); }

    // Precondition: 0 <= index < size().
    expression_t& operator[](int32_t index) { return fragments[fragments.size() - 1 - index]; }
    const expression_t& operator[](int32_t index) const
    {
        return fragments[fragments.size() - 1 - index];
    }

    // Whether 1 <= position <= size().
    bool holds(int32_t position) const { return position >= 1 && position <= size(); }
    // Precondition: holds(position).
    expression_t& at(int32_t position) { return fragments[position - 1]; }
    // Removes the fragment at `position`; those above it move down by one.
    // Does nothing unless holds(position).
    void erase(int32_t position);

private:
    std::vector<expression_t> fragments;
};

} // namespace VEKT

#endif
