/*
 * Prints a vector to a stream as (x, y, z), in parentheses.
 */
#include "platform/core/Vector3.h"

#include <ostream>

namespace Engine {

std::ostream& operator<<(std::ostream& out, const Vector3& v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace Engine
