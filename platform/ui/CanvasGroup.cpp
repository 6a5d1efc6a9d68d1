/*
 * Keeps alpha within 0..1; AlphaAt uses a temporary CanvasChains, so each call sees the hierarchy
 * as it is.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/Transform.h"
#include "platform/ui/CanvasChains.h"

#include <algorithm>

namespace Engine::UI {

void CanvasGroup::SetAlpha(float value) { alpha_ = std::clamp(value, 0.0f, 1.0f); }

float CanvasGroup::AlphaAt(const Transform& transform) { return CanvasChains().GroupAlpha(transform); }

}  // namespace Engine::UI
