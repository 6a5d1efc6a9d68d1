#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/input/PointerEvents.h"

#include <memory>
#include <string>

namespace Engine::Render {
class RenderTarget;
}
namespace Engine::UI {
class RawImage;
}

namespace Vantorin::CrossPromo {

class EmbeddedSquare;

// The smallest way to show embedded squares: a square render texture made at creation is shown by a raw
// image; whenever no ad is on screen and the service has one for the placement, a square is asked for
// and played into the texture; the image shows once it started and hides when it stops; clicks on the
// component go to the square. A sample to copy from, placed by hand in a scene. Main thread.
class EngineNativeAdVideoPlayer : public ::Engine::SceneBehaviour, public ::Engine::Input::IPointerClickHandler {
public:
    // The queue to show from; empty: "default".
    std::string placement;
    // Side of the square render texture, in pixels.
    int renderTextureResolution = 512;
    // Shows the video.
    ::Engine::Ref<::Engine::UI::RawImage> rawImage;

    std::string Placement() const { return placement.empty() ? "default" : placement; }
    bool IsShowingAd() const { return isShowingAd; }
    const std::shared_ptr<EmbeddedSquare>& CurrentAd() const { return currentAd; }
    const std::shared_ptr<::Engine::Render::RenderTarget>& RenderTexture() const { return renderTexture; }

    void OnPointerClick(::Engine::Input::PointerEventData& data) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowAd();
    void OnAdShown();
    void OnAdGone();
    void Unsubscribe(EmbeddedSquare& ad);

    std::shared_ptr<::Engine::Render::RenderTarget> renderTexture;
    bool isShowingAd = false;
    bool isInOnDestroy = false;
    std::shared_ptr<EmbeddedSquare> currentAd;
    ::Engine::EventToken shownToken_ = 0;
    ::Engine::EventToken showFailedToken_ = 0;
};

}  // namespace Vantorin::CrossPromo
