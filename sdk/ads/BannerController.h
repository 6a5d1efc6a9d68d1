#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/OneSlotGate.h"
#include "platform/core/Task.h"
#include "sdk/ads/AdEvents.h"
#include "sdk/ads/AdUnitController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Vantorin::Engine {
class IEngineBehaviourHostService;
}

namespace Vantorin::Advertisements::Banners {

// The banner unit. A show starts a refresh loop: every bannerRefreshTimeMs the selector picks a
// provider again, the controller loads it, shows it and hides every other banner provider. A
// preparation and a refresh tick never overlap: both pass one gate. The banner goes while a
// fullscreen ad is on screen (and, when configured, while the application has no focus) and comes
// back by itself afterwards if it is still wanted.
//
// Held by the ads service through a shared_ptr; the loop and the gated prepares hold it weakly and
// end once it is gone, and destroying it stops the loop. Its handlers on providers, Core and the
// host service are taken off when it goes. Main thread only.
class BannerController final : public AdUnitController<IBannerAdResult>,
                               public virtual IBannerController,
                               public Events::IAdEventHandler<Events::FullscreenAdShownEvent>,
                               public Events::IAdEventHandler<Events::FullscreenAdHiddenEvent> {
public:
    static constexpr const char* Tag = "[Advertisements:BannerController]";

    BannerController();
    ~BannerController() override;

    // Takes the banner down; it stays down until the next Show.
    void Hide() override;
    // Destroys every provider's banner and stops the loop: the next Show loads anew.
    void Destroy() override;

    void OnAdEvent(const Events::FullscreenAdShownEvent& adEvent) override;
    void OnAdEvent(const Events::FullscreenAdHiddenEvent& adEvent) override;

    // The user of the banner wants it on screen (kept while a fullscreen ad or a focus loss hides it).
    bool IsShowRequested() const { return isShowRequested; }
    bool IsRefreshing() const { return cts.has_value(); }
    std::int32_t RefreshTimeMs() const { return refreshTime; }

protected:
    std::shared_ptr<IBannerAdResult> GetDefaultResult() override;
    void AttachProviderStateChangedHandler(const Provider& provider) override;
    void DetachProviderStateChangedHandler(const Provider& provider) override;
    ::Engine::Task<> PrepareInternal(std::string placement, bool immediate) override;
    void HandleFinish(std::shared_ptr<IBannerAdResult> result) override;
    void ShowInternal(std::string placement) override;
    ::Engine::Task<> ShowAsync(std::string placement) override;
    // Told as the show step that finds the banner running does.
    void ReportIgnoredShow(const std::string& placement) override { ShowAsync(placement).Forget(); }

private:
    using Owner = std::weak_ptr<BannerController>;

    Owner WeakSelf();
    std::string Name() const { return ClassNameOf(this); }

    // Only the states of a load reach the generic handler from a provider being prepared, and only
    // the states of a show from the provider on screen.
    void PreparationStateHandler(AdState state);
    void ShowStateHandler(AdState state);

    void SubscribeToHost();
    void UnsubscribeFromHost();
    void OnCoreInitialized();
    void OnApplicationFocus(bool hasFocus);
    void Cleanup();

    void HideBanners();
    void StopRefreshLoop();
    void ClearShowGuards();
    // Makes the chosen provider current with only the show handler on it, shows it and hides the others.
    void ShowChosenProvider(const Provider& provider, const std::string& placement);

    static ::Engine::Task<> RunGatedPrepare(Owner owner, std::shared_ptr<::Engine::OneSlotGate> gate,
                                            std::string placement, bool immediate);
    static ::Engine::Task<> RunRefreshLoop(Owner owner, std::string placement, ::Engine::CancellationToken token);
    static ::Engine::Task<> ShowBannerAsync(Owner owner, std::shared_ptr<::Engine::OneSlotGate> gate,
                                            std::string placement, ::Engine::CancellationToken token);

    std::int32_t refreshTime = 25000;
    bool isShowRequested = false;
    std::string requestedPlacement;
    bool isApplicationUnfocused = false;
    bool destroyBannersOnFocusLost = false;
    bool isFullscrenAdShown = false;
    // Of the running refresh loop; none while no loop runs.
    std::optional<::Engine::CancellationTokenSource> cts;
    // Shared with the waits on it, which may end after the controller.
    std::shared_ptr<::Engine::OneSlotGate> preparationGate = std::make_shared<::Engine::OneSlotGate>();
    std::weak_ptr<::Vantorin::Engine::IEngineBehaviourHostService> host_;
};

}  // namespace Vantorin::Advertisements::Banners
