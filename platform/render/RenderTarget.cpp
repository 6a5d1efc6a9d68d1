/*
 * Makes render targets as RGBA textures and counts the temporary ones. AcquireTemporary marks a
 * target and raises the count; ReleaseTemporary lowers it and destroys the target, whose destroyed
 * state then stops a second release from counting again.
 */
#include "platform/render/RenderTarget.h"

#include "platform/core/Debug.h"

#include <atomic>
#include <string>
#include <vector>

namespace Engine::Render {
namespace {

std::atomic<int> liveTemporaryTargets{0};

}  // namespace

RenderTarget::RenderTarget(const RenderTargetDescription& description)
    : Texture2D(description.width, description.height, TextureFormat::RGBA32, 1, description.linear),
      description_(description) {
    Fill(Color32(0, 0, 0, 0));
}

void RenderTarget::Fill(const Color32& color) {
    if (isDestroyed()) return;
    SetPixels(width(), height(),
              std::vector<Color32>(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()), color));
}

std::shared_ptr<RenderTarget> RenderTarget::AcquireTemporary(const RenderTargetDescription& description) {
    // Checked before the constructor runs, because that already fills a buffer of width times
    // height pixels.
    if (!description.IsValid() || !FitsImageLimits(description.width, description.height)) {
        Debug::LogError("A render target of " + std::to_string(description.width) + " x " +
                        std::to_string(description.height) + " pixels cannot be made.");
        return nullptr;
    }
    auto target = std::make_shared<RenderTarget>(description);
    target->temporary_ = true;
    ++liveTemporaryTargets;
    return target;
}

void RenderTarget::ReleaseTemporary(const std::shared_ptr<RenderTarget>& target) {
    if (!target || target->isReleased()) return;
    // A target built directly never raised the count, so its release must not lower it.
    if (target->temporary_) --liveTemporaryTargets;
    target->Destroy();
}

int RenderTarget::LiveTemporaryCount() { return liveTemporaryTargets.load(); }

}  // namespace Engine::Render
