#pragma once

#include "platform/render/Texture2D.h"
#include "platform/ui/Graphic.h"

#include <memory>

namespace Engine::UI {

// Shows a texture whole, tinted by its colour: a loaded picture, or a render target that a producer
// (a video player) keeps drawing into. Without a texture it is a plain rectangle of its colour. Shown
// while enabled; as any graphic it takes pointer input for its object when raycastTarget is set.
class RawImage : public Graphic {
public:
    std::shared_ptr<Render::Texture2D> texture;
};

}  // namespace Engine::UI
