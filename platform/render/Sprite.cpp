/*
 * Turns a picture resource into a sprite: the bytes are decoded into a fresh texture, which gives
 * the sprite its size and is then handed to it.
 */
#include "platform/render/Sprite.h"

#include "platform/core/Debug.h"
#include "platform/storage/Resources.h"

namespace Engine::Render {

std::shared_ptr<Sprite> Sprite::Load(std::string_view resourceName, float pixelsPerUnit) {
    auto bytes = Storage::Resources::LoadBytes(resourceName);
    if (!bytes) {
        Debug::LogError("Sprite: no picture '" + std::string(resourceName) + "'");
        return nullptr;
    }
    // The 1 x 1 size is only a start; LoadImage replaces it with the picture's.
    auto texture = std::make_shared<Texture2D>(1, 1);
    if (!texture->LoadImage(*bytes)) {
        Debug::LogError("Sprite: '" + std::string(resourceName) + "' is no picture: " + texture->lastError());
        return nullptr;
    }
    texture->name = std::string(resourceName);
    auto sprite = Create(std::string(resourceName),
                         Vector2(static_cast<float>(texture->width()), static_cast<float>(texture->height())));
    sprite->pixelsPerUnit = pixelsPerUnit;
    // Moved only now, because the name and size above still go through this pointer.
    sprite->texture = std::move(texture);
    return sprite;
}

}  // namespace Engine::Render
