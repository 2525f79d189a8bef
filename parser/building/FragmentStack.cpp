#include "parser/building/FragmentStack.h"

namespace VEKT {

void FragmentStack::pop(int32_t count)
{
    while (count-- > 0 && !fragments.empty())
        fragments.pop_back();
}

void FragmentStack::erase(int32_t position)
{
    if (holds(position))
        fragments.erase(fragments.begin() + (position - 1));
}

} // namespace VEKT
