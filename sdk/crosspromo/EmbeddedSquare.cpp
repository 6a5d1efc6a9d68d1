#include "sdk/crosspromo/EmbeddedSquare.h"

#include "platform/core/SceneObject.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/VideoClipPlayer.h"

namespace Vantorin::CrossPromo {

EmbeddedSquare::EmbeddedSquare(std::string assetUrl, bool isVideo, std::shared_ptr<IAdInfo> adInfo)
    : assetUrl(std::move(assetUrl)), isVideo(isVideo), currentlyDisplayedAdInfo(std::move(adInfo)) {}

EmbeddedSquare::~EmbeddedSquare() = default;

void EmbeddedSquare::Show() {}
void EmbeddedSquare::Click() {}
void EmbeddedSquare::Hide() {}
void EmbeddedSquare::Impress() {}
void EmbeddedSquare::AddTrackingParam(const std::string&, const std::string&) {}
void EmbeddedSquare::Show(std::shared_ptr<::Engine::Render::RenderTarget>, ::Engine::SceneObject*, HideElementHandler) {}
void EmbeddedSquare::DelayedNext(float) {}
void EmbeddedSquare::Next() {}
::Engine::Render::VideoClipPlayer* EmbeddedSquare::VideoPlayer() const { return videoPlayer.get(); }

}  // namespace Vantorin::CrossPromo
