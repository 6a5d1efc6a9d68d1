#pragma once

#include "platform/core/Task.h"
#include "sdk/crosspromo/CrossPromoAnalytics.h"
#include "sdk/crosspromo/CrossPromoClickTarget.h"
#include "sdk/crosspromo/CrossPromoContracts.h"
#include "sdk/crosspromo/CrossPromoWaterfallQuery.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Vantorin::CrossPromo {

// The more-games answer: the page's HTML address and, per promoted game's bundle id, its store
// targets and tracking addresses.
struct MoreGamesResponse {
    std::string htmlUrl;
    std::map<std::string, std::shared_ptr<CrossPromoClickTarget>> clickTargets;
    std::map<std::string, std::shared_ptr<CrossPromoAnalytics>> analytics;
};

}  // namespace Vantorin::CrossPromo

namespace Vantorin::CrossPromo::WaterfallSource {

// Fetches the more-games page's content and hands it to the attached page controller. The first
// answer with content is kept for the whole run and processed again by every later cycle instead of
// a new request. Made with std::make_shared: a request in flight holds the source until it ends.
// Main thread only.
class MoreGamesWaterfallSource : public std::enable_shared_from_this<MoreGamesWaterfallSource> {
public:
    static constexpr const char* LogPreamble = "[MoreGames Waterfall Source] ";

    void AttachController(std::shared_ptr<IMoreGamesController> newController);
    void QueryForMoreGames(const std::string& appId, const std::string& advertisingId, const std::string& idfv);

    bool ContentFetched() const { return response != nullptr; }
    const std::shared_ptr<MoreGamesResponse>& Response() const { return response; }
    const std::map<std::string, std::shared_ptr<IAdInfo>>& AdInfos() const { return adInfos; }
    const CrossPromoWaterfallQuery& LastQuery() const { return lastQuery; }

    // The kept answer text is process-wide; test hosts start each case without it.
    static void ForgetCachedResponseForTests();

private:
    static ::Engine::Task<> Fetch(std::shared_ptr<MoreGamesWaterfallSource> self, std::string serverUrl,
                                  std::string route);
    void ProcessResponse(const std::string& text);

    std::shared_ptr<IMoreGamesController> controller;
    std::shared_ptr<MoreGamesResponse> response;
    std::map<std::string, std::shared_ptr<IAdInfo>> adInfos;
    CrossPromoWaterfallQuery lastQuery;
};

}  // namespace Vantorin::CrossPromo::WaterfallSource
