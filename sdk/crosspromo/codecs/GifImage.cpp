/*
 * Gives a decoded frame a life beyond its decoder, either as a deep copy of the pixels or as a
 * texture. Texture creation checks the thread first, then the pixel count, and only then picks
 * between the full canvas and a single clear pixel.
 */
#include "sdk/crosspromo/codecs/GifImage.h"

#include "platform/core/MainThreadQueue.h"
#include "platform/render/Texture2D.h"
#include "sdk/foundation/core/Exceptions.h"

#include <stdexcept>

namespace Vantorin::CrossPromo::Codecs {

GifImage GifImage::Clone() const {
    GifImage copy;
    copy.width = width;
    copy.height = height;
    copy.delayInMilliseconds = delayInMilliseconds;
    // Copying just the shared pointer would leave both records on one canvas; a null canvas stays
    // null in the copy.
    if (rawImage) copy.rawImage = std::make_shared<std::vector<Engine::Color32>>(*rawImage);
    return copy;
}

std::shared_ptr<Engine::Render::Texture2D> GifImage::CreateTexture() const {
    using namespace Engine::Render;
    if (!Engine::MainThreadQueue::IsMainThread()) {
        Exceptions::Throw(std::logic_error("GifImage.CreateTexture must be called on the main thread."));
        return nullptr;
    }
    // Widening before multiplying keeps 50000 x 50000 at 2,500,000,000, where int would overflow.
    const std::size_t count =
        width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
    // A 4 x 4 record needs exactly 16 pixels; with 15 it gets the one-pixel texture.
    const bool hasPixels = count > 0 && rawImage && rawImage->size() == count;
    // A GIF whose screen has no area still gets a texture: one clear pixel, so nothing shows.
    auto texture = hasPixels ? std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32, 1, false)
                             : std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, 1, false);
    texture->SetFilter(TextureFilter::Point);
    texture->SetAddressing(TextureAddressing::Clamp);
    if (hasPixels)
        (void)texture->SetPixels(width, height, *rawImage);
    else
        texture->SetPixel(0, 0, Engine::Color32(0, 0, 0, 0));
    texture->SetCompression(TextureCompression::NormalQuality);
    return texture;
}

}  // namespace Vantorin::CrossPromo::Codecs
