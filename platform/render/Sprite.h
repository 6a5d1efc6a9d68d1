#pragma once

#include "platform/core/Vector2.h"
#include "platform/render/Texture2D.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine::Render {

// A picture asset: its name and size, and the texture it shows when one was loaded. Shared by the
// renderers and map items that show it.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture2D> texture;
    Vector2 size{100.0f, 100.0f};  // pixels
    float pixelsPerUnit = 100.0f;

    static std::shared_ptr<Sprite> Create(std::string name, const Vector2& size = {100.0f, 100.0f}) {
        auto s = std::make_shared<Sprite>();
        s->name = std::move(name);
        s->size = size;
        return s;
    }
    // A sprite of the whole picture of a PNG or JPEG resource of data/ ("Sprites/Parcel"); none, with an
    // error line, when it is missing or no image.
    static std::shared_ptr<Sprite> Load(std::string_view resourceName, float pixelsPerUnit = 100.0f);
    // Size in world units.
    Vector2 worldSize() const { return pixelsPerUnit > 0.0f ? size / pixelsPerUnit : size; }
};

}  // namespace Engine::Render
