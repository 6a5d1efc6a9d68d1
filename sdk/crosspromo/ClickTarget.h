#pragma once

#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "sdk/crosspromo/CachedRequests.h"
#include "sdk/crosspromo/CrossPromoContracts.h"
#include "sdk/crosspromo/HttpClient.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo {

// The shared machinery of the click targets: an HTTP client that does not follow redirects, the walk
// along a click URL's redirects to a store page, and a small cache of click URLs that got no answer,
// sent again with the engine's web request after the target's next answer. Make targets with
// std::make_shared: a click and a replay keep their target alive until they end. Main thread only.
class ClickTarget : public IClickTarget, public std::enable_shared_from_this<ClickTarget> {
public:
    // A walk gives up after this many hops, so a redirect loop ends.
    static constexpr int MaximumRedirectHops = 10;

    // Raised with the ad of every click a target carries out; nothing subscribes in the SDK itself.
    static inline ::Engine::Event<std::shared_ptr<IAdInfo>> Click;

    ClickTarget();

    int Priority() const override { return 0; }
    void Initialize() override {}
    void Deinitialize() override {}
    // Raise Click and complete with true.
    ::Engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo) override;
    ::Engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo, std::string appId,
                                      std::vector<std::string> trackingEndpoints) override;
    // Whether a redirect's target is a store page, where a walk stops without requesting it.
    virtual bool MatchStoreUrl(const std::string& url) const = 0;

    // Click URLs that got no answer, waiting to be sent again.
    const CachedRequests& CachedClickRequests() const { return cachedRequests; }
    bool IsCacheRunning() const { return isCacheRunning; }

protected:
    // The store page the URL's redirects (301 and 302 only) lead to; empty when they end elsewhere,
    // fail, or pass MaximumRedirectHops.
    ::Engine::Task<std::string> HandleRedirectClickEvent(std::string url);

    // The first non-empty store page of the URLs' walks; every walk runs, one after another.
    ::Engine::Task<std::string> WalkAll(std::vector<std::string> urls);

private:
    static ::Engine::Task<std::string> Walk(std::shared_ptr<ClickTarget> self, std::string url);
    static ::Engine::Task<std::string> WalkEach(std::shared_ptr<ClickTarget> self, std::vector<std::string> urls);
    static ::Engine::Routine FireCachedRequests(std::shared_ptr<ClickTarget> self);
    void StartReplay();

    CachedRequests cachedRequests;
    bool isCacheRunning = false;
    HttpClient httpClient;
};

}  // namespace Vantorin::CrossPromo
