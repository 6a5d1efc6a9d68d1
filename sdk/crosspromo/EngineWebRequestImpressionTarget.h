#pragma once

#include "platform/net/EngineWebRequest.h"
#include "sdk/crosspromo/CrossPromoContracts.h"

namespace Vantorin::CrossPromo {

// Fires impression URLs once each with the engine's web request; asked before the retrying target.
// Holds no state.
class EngineWebRequestImpressionTarget : public IImpressionTarget {
public:
    static constexpr int RequestTimeoutSeconds = 10;

    int Priority() const override { return 1; }
    void Initialize() override {}
    void Deinitialize() override {}
    ::Engine::Task<bool> ExecuteImpression(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo) override;
    ::Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo> adInfo,
                                           std::vector<std::string> impressionEndpoints) override;
    // True when at least one URL was taken by its server.
    ::Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo> adInfo,
                                           std::vector<std::string> impressionEndpoints, bool processUrls) override;

    // Ends when the engine reports the request finished; the caller keeps the request alive until then.
    static ::Engine::Task<bool> SendWebRequestAsync(::Engine::Net::EngineWebRequest& request) {
        return request.SendWebRequest();
    }

private:
    static ::Engine::Task<bool> FireAll(std::vector<std::string> urls);
};

}  // namespace Vantorin::CrossPromo
