#pragma once

#include "platform/core/Color.h"
#include "platform/render/Texture2D.h"

#include <memory>

namespace Engine::Render {

// What a render target's colour buffer holds; 8 bits per channel is the only layout the window draws.
enum class RenderTargetColorFormat { RGBA8 };
// Where a buffer lives: kept between frames, or only while a pass draws (nothing to read back).
enum class RenderTargetStorage { Kept, Memoryless };

struct RenderTargetDescription {
    int width = 0;
    int height = 0;
    RenderTargetColorFormat colorFormat = RenderTargetColorFormat::RGBA8;
    // Linear colour space: what is written is what is read, no sRGB conversion.
    bool linear = true;
    // 0: no depth buffer.
    int depthBits = 0;
    // 1: no multisampling.
    int samples = 1;
    RenderTargetStorage depthStorage = RenderTargetStorage::Memoryless;
    RenderTargetStorage multisampleStorage = RenderTargetStorage::Memoryless;

    // side × side, RGBA8, linear, no depth, no multisampling, depth and multisample storage memoryless.
    static RenderTargetDescription Square(int side) {
        RenderTargetDescription description;
        description.width = side;
        description.height = side;
        return description;
    }
    bool IsValid() const { return width > 0 && height > 0 && samples >= 1 && depthBits >= 0; }
};

// A picture that a producer (a video player, a camera) draws into and that UI elements show like any
// texture. Starts transparent black. Temporary targets come from AcquireTemporary and go back through
// ReleaseTemporary: released, a target reads as one transparent pixel and ignores further writes, so a
// holder that still shows it shows nothing. Main thread.
class RenderTarget : public Texture2D {
public:
    explicit RenderTarget(const RenderTargetDescription& description);

    const RenderTargetDescription& description() const { return description_; }
    bool isTemporary() const { return temporary_; }
    bool isReleased() const { return isDestroyed(); }

    // Covers the whole picture with one colour.
    void Fill(const Color32& color);

    // None, with an error line, for a description of no size or beyond the picture limits of a texture.
    static std::shared_ptr<RenderTarget> AcquireTemporary(const RenderTargetDescription& description);
    // Releasing none or an already released target does nothing.
    static void ReleaseTemporary(const std::shared_ptr<RenderTarget>& target);
    // Temporary targets acquired and not yet released.
    static int LiveTemporaryCount();

private:
    RenderTargetDescription description_;
    bool temporary_ = false;
};

}  // namespace Engine::Render
