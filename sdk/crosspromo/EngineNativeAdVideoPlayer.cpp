/*
 * Polls the cross-promo service every frame while idle, and once a square is available plays it
 * into a temporary render target. The raw image is enabled only when the ad reports Shown. The
 * flag isShowingAd gates the polling: ShowAd sets it and OnAdGone clears it, so an ended or failed
 * show leads to a new request in a later Update. One render target, acquired in Awake and released
 * in OnDestroy, serves all successive ads.
 */
#include "sdk/crosspromo/EngineNativeAdVideoPlayer.h"

#include "platform/render/RenderTarget.h"
#include "platform/ui/RawImage.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/EmbeddedSquare.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::CrossPromo {

void EngineNativeAdVideoPlayer::Awake() {
    renderTexture = ::Engine::Render::RenderTarget::AcquireTemporary(
        ::Engine::Render::RenderTargetDescription::Square(renderTextureResolution));
    if (auto* image = rawImage.get())
        image->texture = renderTexture;
    else
        Log::Error("[CP] EngineNativeAdVideoPlayer on \"" + sceneObject().name() +
                       "\" has no raw image: the video will not be seen.",
                   this);
}

void EngineNativeAdVideoPlayer::Update() {
    if (isShowingAd) return;
    const auto service = Core::GetService<CrossPromoService>();
    if (service && service->IsAdAvailable(AdUnit::EmbeddedSquare, Placement())) ShowAd();
}

void EngineNativeAdVideoPlayer::ShowAd() {
    Log::Info("[CP] Show Ad");
    // A square kept from an earlier frame that had no texture is used again instead of asking the
    // service for another.
    if (!currentAd) {
        const auto service = Core::GetService<CrossPromoService>();
        currentAd = service ? service->GetAd<EmbeddedSquare>(Placement()) : nullptr;
    }
    // Without a square (or a texture to play it into) the next frame asks again.
    if (!currentAd || !renderTexture) return;
    // Flag and subscriptions are in place before Show, so a report raised inside that call is
    // heard and the reset in OnAdGone is not overwritten afterwards.
    isShowingAd = true;
    shownToken_ = currentAd->Shown.Add(this, [this] { OnAdShown(); });
    showFailedToken_ = currentAd->ShowFailed.Add(this, [this] { OnAdGone(); });
    const ::Engine::Ref<EngineNativeAdVideoPlayer> self(*this);
    // This second owner keeps the square alive through Show even if OnAdGone resets currentAd
    // during the call.
    const std::shared_ptr<EmbeddedSquare> shown = currentAd;
    shown->Show(renderTexture, &sceneObject(), [self](EmbeddedSquare&) {
        if (auto* player = self.get()) player->OnAdGone();
    });
}

void EngineNativeAdVideoPlayer::OnAdShown() {
    if (currentAd) currentAd->Shown.Remove(shownToken_);
    shownToken_ = 0;
    if (auto* image = rawImage.get()) image->SetEnabled(true);
}

void EngineNativeAdVideoPlayer::OnAdGone() {
    // Hide in OnDestroy may run the callback given to Show, which ends here; the teardown does its
    // own clean-up.
    if (isInOnDestroy) return;
    if (currentAd) Unsubscribe(*currentAd);
    currentAd.reset();
    isShowingAd = false;
    if (auto* image = rawImage.get()) image->SetEnabled(false);
}

void EngineNativeAdVideoPlayer::Unsubscribe(EmbeddedSquare& ad) {
    ad.Shown.Remove(shownToken_);
    ad.ShowFailed.Remove(showFailedToken_);
    shownToken_ = showFailedToken_ = 0;
}

void EngineNativeAdVideoPlayer::OnPointerClick(::Engine::Input::PointerEventData&) {
    Log::Info("[CP] Clicked an ad");
    if (currentAd) currentAd->Click();
}

void EngineNativeAdVideoPlayer::OnDestroy() {
    isInOnDestroy = true;
    // The move empties currentAd first, and unsubscribing before Hide keeps its events from
    // reaching a component being destroyed.
    if (const std::shared_ptr<EmbeddedSquare> ad = std::move(currentAd)) {
        Unsubscribe(*ad);
        ad->Hide();
    }
    // A texture that other code put on the image stays; ours is detached before it is released.
    if (auto* image = rawImage.get(); image && image->texture == renderTexture) image->texture.reset();
    ::Engine::Render::RenderTarget::ReleaseTemporary(renderTexture);
    renderTexture.reset();
}

}  // namespace Vantorin::CrossPromo
