#pragma once

namespace Vantorin::CrossPromo {

// The cross-promotion components scene data can place, with their fields, and the element types its
// layout documents can name. Main thread, before the scenes and documents that use them load.
void RegisterCrossPromoSceneTypes();

}  // namespace Vantorin::CrossPromo
