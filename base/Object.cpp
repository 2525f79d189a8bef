/*
 * Drops one reference and destroys the object only when the count was 1.
 */
#include "base/Object.h"

namespace base {

void Object::dropReference()
{
    if (count_-- == 1)
        destroy();
}

} // namespace base
