#pragma once

#include "platform/runtime/TypeRegistry.h"

namespace Engine {

// Base of field annotations that tell the editor how to draw a field's input. The running program
// only keeps them as data on the field's description.
struct FieldDrawingAttribute : Attribute {};

}  // namespace Engine
