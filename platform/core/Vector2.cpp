/*
 * Prints a vector to a stream, such as (1, 2.5).
 */
#include "platform/core/Vector2.h"

#include <ostream>

namespace Engine {

std::ostream& operator<<(std::ostream& out, const Vector2& v) { return out << '(' << v.x << ", " << v.y << ')'; }

}  // namespace Engine
