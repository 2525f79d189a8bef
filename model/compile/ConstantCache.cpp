#include "model/compile/ConstantCache.h"

#include <unordered_map>

base::Handle<Constant> getConstant(int value)
{
    static auto* const cache = new std::unordered_map<int, base::Handle<Constant>>;
    base::Handle<Constant>& constant = (*cache)[value];
    if (!constant)
        constant = new Constant(value);
    return constant;
}
