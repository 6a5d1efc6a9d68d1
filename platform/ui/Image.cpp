/*
 * Stores a picture's fill fraction held to 0..1.
 */
#include "platform/ui/Image.h"

#include <algorithm>

namespace Engine::UI {

void Image::SetFillAmount(float value) { fillAmount_ = std::clamp(value, 0.0f, 1.0f); }

}  // namespace Engine::UI
