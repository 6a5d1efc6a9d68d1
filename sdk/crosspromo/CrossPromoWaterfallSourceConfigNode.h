#pragma once

#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/config/ValidationContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo::WaterfallSource {

// The store a debug build reports as its own when emulateTargetStore is on.
enum class EmulatedStore : std::int32_t { GooglePlay = 0, AmazonApps = 1, SamsungGalaxy = 2 };

// Settings of the queue-service client, section "CrossPromoWaterfallSourceConfigNode". One shared
// object per configuration, read on the main thread.
class CrossPromoWaterfallSourceConfigNode : public ::Vantorin::ConfigNode {
public:
    static constexpr const char* ConfigNodeKey = "CrossPromoWaterfallSourceConfigNode";
    static constexpr const char* ProductionServerUrl = "https://queue.vantorin-games.example";
    static constexpr const char* DefaultBannerHtmlContainer =
        "https://assets.vantorin-games.example/crosspromo/banner-container.html";
    static constexpr const char* QueueApiRoute = "/api/runtime/queue";
    static constexpr const char* MoreGamesApiRoute = "/api/runtime/MoreGamesQueue";
    static constexpr const char* SkAdNSignatureApiRoute = "api/get-skad-signature";
    static constexpr const char* WhitelistsApiRoute = "api/Whitelists/{productId}";

    bool useProductionServer = true;
    std::string customServerUrl;
    bool queryForBanners = true;
    bool queryForEmbeddedSquare = true;
    bool queryForInterstitials = true;
    bool queryForRewarded = true;
    bool queryForMoreGames = false;
    bool queryForInteractiveIcons = true;
    // Accepted and read by nothing.
    bool useDifferentAppIdInEditor = false;
    std::string applicationIdentifier;
    std::string editorIdfa = "00000000-0000-0000-0000-000000000001";
    std::string productionServerUrl = ProductionServerUrl;
    std::string bannerHtmlContainer = DefaultBannerHtmlContainer;
    bool emulateTargetStore = false;
    EmulatedStore emulatedTargetStore = EmulatedStore::GooglePlay;

    std::string Key() const override { return ConfigNodeKey; }

    // The production address unless a custom one is chosen and set.
    std::string ServiceUrl() const;
    std::string MoreGamesServiceUrl() const { return ServiceUrl(); }
    // Wire names of the enabled units, in the order the service expects them.
    std::vector<std::string> GetSupportedAdUnits() const;
    bool AnyAdUnitEnabled() const;
    std::vector<ValidationResult> ValidatePrebuild() const;
};

}  // namespace Vantorin::CrossPromo::WaterfallSource
