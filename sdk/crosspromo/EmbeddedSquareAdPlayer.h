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

class CrossPromoService;
class EmbeddedSquare;

// Keeps one embedded square on screen in a UI image: while enabled it owns a square render target, asks
// the service for a square whenever none is out, shows the image once the square started, passes taps
// on, and hides the square and releases the target when disabled or destroyed. Main thread.
class EmbeddedSquareAdPlayer : public ::Engine::SceneBehaviour, public ::Engine::Input::IPointerClickHandler {
public:
    // Width and height in pixels of the render target.
    int renderTextureResolution = 512;
    // Shows the square's picture.
    ::Engine::Ref<::Engine::UI::RawImage> image;
    // Empty: the unit's default placement.
    std::string placement;

    void OnPointerClick(::Engine::Input::PointerEventData& data) override;

    bool IsShowingAd() const { return currentAd != nullptr; }
    const std::shared_ptr<EmbeddedSquare>& CurrentAd() const { return currentAd; }
    const std::shared_ptr<::Engine::Render::RenderTarget>& RenderTarget() const { return renderTarget_; }

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ShowAd(CrossPromoService& service);
    void OnAdShown();
    void OnAdHidden(EmbeddedSquare& ad);
    void Unsubscribe(EmbeddedSquare& ad);
    void ReleaseAll();

    std::shared_ptr<::Engine::Render::RenderTarget> renderTarget_;
    std::shared_ptr<EmbeddedSquare> currentAd;
    ::Engine::EventToken shownToken_ = 0;
    ::Engine::EventToken showFailedToken_ = 0;
};

}  // namespace Vantorin::CrossPromo
