/*
 * Runs one ad at a time through a cycle of polling and callbacks. Enabling acquires the render
 * target and puts it on the image while the image is still off; a frame that finds no current ad
 * asks the service for one and starts it into that target. The ad's Shown event turns the image
 * on. Its hide callback or ShowFailed event turns the image off and empties currentAd, which is
 * what lets the next frame poll again.
 */
#include "sdk/crosspromo/EmbeddedSquareAdPlayer.h"

#include "platform/render/RenderTarget.h"
#include "platform/ui/RawImage.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/EmbeddedSquare.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

#include <cstdint>

namespace Vantorin::CrossPromo {
namespace {

constexpr const char* LogTag = "[CP]";
constexpr const char* ComponentName = "EmbeddedSquareAdPlayer";

}  // namespace

void EmbeddedSquareAdPlayer::OnEnable() {
    auto* shownImage = image.get();
    if (!shownImage) {
        Log::ErrorFormat(this, "{0} {1}::{2} The image element is not assigned.", LogTag, ComponentName, "OnEnable");
        SetEnabled(false);
        return;
    }
    // Turned off before the remaining checks, so that a bad resolution or a failed acquire also
    // leaves no empty picture on screen.
    shownImage->SetEnabled(false);
    if (renderTextureResolution <= 0) {
        Log::ErrorFormat(this, "{0} {1}::{2} Render texture resolution must be positive. resolution={3}", LogTag,
                         ComponentName, "OnEnable", static_cast<std::int32_t>(renderTextureResolution));
        SetEnabled(false);
        return;
    }
    renderTarget_ = ::Engine::Render::RenderTarget::AcquireTemporary(
        ::Engine::Render::RenderTargetDescription::Square(renderTextureResolution));
    if (!renderTarget_) {
        SetEnabled(false);
        return;
    }
    shownImage->texture = renderTarget_;
}

void EmbeddedSquareAdPlayer::Update() {
    if (currentAd) return;
    const auto service = Core::GetService<CrossPromoService>();
    if (!service) return;
    const bool available = placement.empty() ? service->IsAdAvailable(AdUnit::EmbeddedSquare)
                                             : service->IsAdAvailable(AdUnit::EmbeddedSquare, placement);
    if (available) ShowAd(*service);
}

void EmbeddedSquareAdPlayer::ShowAd(CrossPromoService& service) {
    const auto ad = placement.empty() ? service.GetAd<EmbeddedSquare>() : service.GetAd<EmbeddedSquare>(placement);
    if (!ad) return;
    Log::Info("Show Ad");
    currentAd = ad;
    EmbeddedSquare* square = ad.get();
    // currentAd and both handlers are in place before Show, because a Show on the main thread can
    // raise Shown before it returns.
    shownToken_ = ad->Shown.Add(this, [this] { OnAdShown(); });
    showFailedToken_ = ad->ShowFailed.Add(this, [this, square] { OnAdHidden(*square); });
    const ::Engine::Ref<EmbeddedSquareAdPlayer> self(this);
    ad->Show(renderTarget_, &sceneObject(), [self](EmbeddedSquare& hidden) {
        if (auto* player = self.get()) player->OnAdHidden(hidden);
    });
}

void EmbeddedSquareAdPlayer::OnAdShown() {
    // Shown comes again for later creatives of the same square, but the image needs turning on
    // only once.
    if (currentAd) currentAd->Shown.Remove(shownToken_);
    shownToken_ = 0;
    if (auto* shownImage = image.get()) shownImage->SetEnabled(true);
}

void EmbeddedSquareAdPlayer::OnAdHidden(EmbeddedSquare& ad) {
    // ReleaseAll empties currentAd before it hides the square, so the callback from that Hide ends
    // here.
    if (&ad != currentAd.get()) return;
    Unsubscribe(ad);
    // Kept until this call ends: the square may be in the middle of hiding.
    const auto gone = std::move(currentAd);
    if (auto* shownImage = image.get()) shownImage->SetEnabled(false);
}

void EmbeddedSquareAdPlayer::Unsubscribe(EmbeddedSquare& ad) {
    ad.Shown.Remove(shownToken_);
    ad.ShowFailed.Remove(showFailedToken_);
    shownToken_ = showFailedToken_ = 0;
}

void EmbeddedSquareAdPlayer::OnPointerClick(::Engine::Input::PointerEventData&) {
    Log::Info("[CP] Clicked an ad");
    if (currentAd) currentAd->Click();
}

void EmbeddedSquareAdPlayer::OnDisable() { ReleaseAll(); }

void EmbeddedSquareAdPlayer::OnDestroy() { ReleaseAll(); }

void EmbeddedSquareAdPlayer::ReleaseAll() {
    // Moving both members out first makes a second call, such as destroy after disable, find
    // nothing left to release.
    const auto ad = std::move(currentAd);
    const auto target = std::move(renderTarget_);
    auto* shownImage = image.get();
    if (shownImage) shownImage->SetEnabled(false);
    // The picture and the target go even when hiding the square fails; the failure then reaches the caller.
    struct ReleaseTarget {
        ::Engine::UI::RawImage* image;
        // Refers to the local target above, which is declared earlier and so outlives this guard.
        const std::shared_ptr<::Engine::Render::RenderTarget>& target;
        ~ReleaseTarget() {
            if (!target) return;
            // A texture that someone else has put on the image since is left there.
            if (image && image->texture == target) image->texture.reset();
            ::Engine::Render::RenderTarget::ReleaseTemporary(target);
        }
    } release{shownImage, target};
    if (ad) {
        Unsubscribe(*ad);
        ad->Hide();
    }
}

}  // namespace Vantorin::CrossPromo
