#pragma once

#include "platform/core/Task.h"
#include "sdk/crosspromo/AdFilterArgs.h"
#include "sdk/crosspromo/CrossPromoContracts.h"
#include "sdk/crosspromo/MoreGames.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo {

class CrossPromoService;

// The more-games page's controller: keeps the page's address and each listed game's tracking data (as
// the more-games queue client delivers them), downloads the page through the assets service (at most
// 5 s of real time) when its ad is shown, opens it in "com.prellix.crosspromotion.WebViewMoreGames"
// with the installed games named, and sends each game's impression (once per delivery) and clicks as
// the page reports them. One show at a time. The last initialised instance receives the reports until
// it is deinitialised or destroyed. Made with std::make_shared (the service does): a show under way
// holds the controller. Main thread only.
class MoreGamesController : public IAdUnitController,
                            public IFullscreenAdController,
                            public IMoreGamesController,
                            public std::enable_shared_from_this<MoreGamesController> {
public:
    static constexpr const char* AndroidClass = "com.prellix.crosspromotion.WebViewMoreGames";
    static constexpr const char* WhitelistKey = "$whitelist_0$";
    static constexpr const char* LogPreamble = "[MoreGamesController] ";
    static constexpr double DownloadTimeoutSeconds = 5;

    ~MoreGamesController() override;

    bool IsAvailable() const override { return !contentUrl.empty(); }
    void Initialize() override;
    void Deinitialize() override;
    // The same ad until it is destroyed; none without a page.
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
    void SetWaterfallsData(const std::vector<WaterfallEntry>&) override {}
    bool IsAdAvailableForPlacement(const std::string&) override { return IsAvailable(); }
    void AdvanceQueue(const std::string&) override {}
    bool IsCurrentlyDisplayingFullscreenAd() const override { return isCurrentlyDisplayingFullscreenAd_; }
    // Keeps the old data when the map is missing or the address empty.
    void SetMoreGamesData(const std::string& contentUrl,
                          const std::map<std::string, std::shared_ptr<IAdInfo>>& adInfos) override;
    void SetClickTarget(std::shared_ptr<IClickTarget> target) override { clickTarget = std::move(target); }
    const std::shared_ptr<IClickTarget>& GetClickTarget() const { return clickTarget; }

    bool IsDownloaded() const { return !hostHtmlLocalPath.empty(); }
    // Never fails: a download that fails or times out, or a failing bridge call, ends the show with
    // `ShowFailed` on the current ad.
    ::Engine::Task<> ShowMoreGames();
    // The installed games of the page, ", "-separated, in the order of the tracking data.
    std::string CheckLocalFilter() const;
    static AdFilterArgs GetArgsFromString(const std::string& id) { return AdFilterArgs(id, id); }

    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);
    // The controller the ads and the reports reach, or none.
    static MoreGamesController* Current() { return controller; }

private:
    static ::Engine::Task<> ShowMoreGamesAsync(std::shared_ptr<MoreGamesController> self);
    static ::Engine::Task<> HandleClick(std::shared_ptr<MoreGamesController> self, std::string productId);
    void OnClick(const std::string& data);
    void OnImpression(const std::string& data);
    void HandleImpression(const std::vector<std::string>& productBundleIds);
    void OnHidden(bool isTemporaryHide);
    void OnShown(bool success);
    void EndShowWithFailure();

    static inline MoreGamesController* controller = nullptr;
    std::string contentUrl;
    bool isCurrentlyDisplayingFullscreenAd_ = false;
    std::string hostHtmlLocalPath;
    std::map<std::string, std::shared_ptr<IAdInfo>> adInfos;
    std::shared_ptr<IClickTarget> clickTarget;
    std::shared_ptr<MoreGames> currentAd;
    bool isDisplaying = false;
    std::weak_ptr<CrossPromoService> service;
};

}  // namespace Vantorin::CrossPromo
