#pragma once

#include "platform/core/Vector2.h"

#include <memory>
#include <string>

namespace Engine::Render {

// A picture asset as state: its name and size. Shared by the renderers and map items that show it.
struct Sprite {
    std::string name;
    Vector2 size{100.0f, 100.0f};  // pixels
    float pixelsPerUnit = 100.0f;

    static std::shared_ptr<Sprite> Create(std::string name, const Vector2& size = {100.0f, 100.0f}) {
        auto s = std::make_shared<Sprite>();
        s->name = std::move(name);
        s->size = size;
        return s;
    }
    // Size in world units.
    Vector2 worldSize() const { return pixelsPerUnit > 0.0f ? size / pixelsPerUnit : size; }
};

}  // namespace Engine::Render
