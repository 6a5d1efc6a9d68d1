#pragma once

#include "platform/core/Color.h"

#include <memory>
#include <vector>

namespace Engine::Render {
class Texture2D;
}

namespace Vantorin::CrossPromo::Codecs {

// One composed frame of a GIF: the whole canvas, rows bottom-up as engine textures hold them, and how
// long the frame shows. The record a decoder hands out shares its live canvas (later frames may draw
// into it); Clone takes a copy that nothing changes afterwards. A record may be made, cloned and read on
// any thread; CreateTexture only on the main thread.
class GifImage {
public:
    int width = 0;
    int height = 0;
    int delayInMilliseconds = 0;
    // width * height pixels, red, green, blue, alpha.
    std::shared_ptr<std::vector<::Engine::Color32>> rawImage;

    GifImage Clone() const;

    // A texture of the canvas size holding the pixels: RGBA, no mipmaps, point filtering, clamped
    // addressing, compressed at normal quality. The caller owns it (and destroys it). Off the main thread
    // this is misuse, reported through the SDK's exception routine, and gives nothing.
    std::shared_ptr<::Engine::Render::Texture2D> CreateTexture() const;
};

// A frame's texture and delay, as the icon animation cycles them.
struct DisplayFrame {
    std::shared_ptr<::Engine::Render::Texture2D> texture;
    int delayInMilliseconds = 0;
};

}  // namespace Vantorin::CrossPromo::Codecs
