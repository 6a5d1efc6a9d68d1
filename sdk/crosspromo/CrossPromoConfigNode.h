#pragma once

#include "sdk/crosspromo/AdUnit.h"
#include "sdk/foundation/config/ConfigNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo {

// Which ad events an editor run sends; nothing in the game reads it.
enum class EditorEventBehaviour : std::int32_t { SendSuccessEvents = 0, SendFailedEvents = 1, DoNotSendEvents = 2 };
// What the embedded square does after a click.
enum class EmbeddedSquareBehaviourOnClick : std::int32_t { DoNothing = 0, ShowNextVideo = 1, Hide = 2 };

std::string ToString(EditorEventBehaviour value);
std::string ToString(EmbeddedSquareBehaviourOnClick value);

// One unit's settings; the field names are the configuration's JSON keys.
class AdUnitConfiguration {
public:
    virtual ~AdUnitConfiguration() = default;
    // The placement (queue name) used when a caller names none.
    std::string defaultPlacementIdentifier = "default";
    // How many times the unit's queues start a download of missing files when new ads arrive.
    std::int32_t adsDownloadedInAdvance = 1;
};

class BannerAdUnitConfiguration : public AdUnitConfiguration {};
class InterstitialConfiguration : public AdUnitConfiguration {};
class RewardedConfiguration : public AdUnitConfiguration {};
class MoreGamesConfiguration : public AdUnitConfiguration {};
class InteractiveIconsConfiguration : public AdUnitConfiguration {};

class EmbeddedSquareAdUnitConfiguration : public AdUnitConfiguration {
public:
    EmbeddedSquareAdUnitConfiguration() { adsDownloadedInAdvance = 2; }
    EmbeddedSquareBehaviourOnClick behaviourOnClick = EmbeddedSquareBehaviourOnClick::ShowNextVideo;
    // Seconds before the next video starts after a click.
    float nextVideoDelay = 0.5f;
};

// The cross-promotion configuration, section "CrossPromo". One shared object per configuration:
// readers take values when they use them, so a patch applied in place reaches later reads. Main
// thread only.
class CrossPromoConfigNode : public ::Vantorin::ConfigNode {
public:
    static constexpr const char* ConfigNodeKey = "CrossPromo";
    static constexpr const char* OfflineQueueName = "offline";
    static constexpr const char* VideoPauseJsCallString = "document.getElementById('main_video').pause();";
    static constexpr const char* DefaultCrossPromoWaterfallSourceType =
        "Vantorin.CrossPromo.WaterfallSource.CrossPromoWaterfallSource";
    static constexpr const char* IosSchemaTranslationUrlDeprecation =
        "iosSchemaTranslationUrl is deprecated and will be removed in future versions.";
    static std::string ConfigKey() { return ConfigNodeKey; }

    // Full type name of the queue source, created when the service starts.
    std::string waterfallsSource = DefaultCrossPromoWaterfallSourceType;
    bool prepareQueuesOnInit = true;
    // Hours between two refreshes of every queue; 0 or less: no refresh.
    float waterfallsRefreshDelayHours = 12.0f;
    std::shared_ptr<EmbeddedSquareAdUnitConfiguration> embeddedSquareConfiguration =
        std::make_shared<EmbeddedSquareAdUnitConfiguration>();
    std::shared_ptr<BannerAdUnitConfiguration> bannerConfiguration = std::make_shared<BannerAdUnitConfiguration>();
    std::shared_ptr<InterstitialConfiguration> interstitialConfiguration =
        std::make_shared<InterstitialConfiguration>();
    std::shared_ptr<RewardedConfiguration> rewardedConfiguration = std::make_shared<RewardedConfiguration>();
    std::shared_ptr<MoreGamesConfiguration> moreGamesConfiguration = std::make_shared<MoreGamesConfiguration>();
    std::shared_ptr<InteractiveIconsConfiguration> interactiveIconsConfiguration =
        std::make_shared<InteractiveIconsConfiguration>();
    // Obsolete and read by nothing; kept so stored configurations still load.
    std::string iosSchemaTranslationUrl = "http://icons.vantorin-games.example/Schemes/com.qm.translation.csv";
    std::int32_t maximumConcurrentDownloads = 3;
    EditorEventBehaviour editorEventBehaviour = EditorEventBehaviour::SendSuccessEvents;
    // Queues requested besides the default placements and "offline".
    std::vector<std::string> additionalQueues;

    std::string Key() const override { return ConfigNodeKey; }
    // An empty source name goes back to the default; true when it changed anything.
    bool Validate() override;

    // The unit's settings; null for a value outside the enumeration.
    std::shared_ptr<AdUnitConfiguration> GetAdUnitConfiguration(AdUnit adUnit) const;
};

}  // namespace Vantorin::CrossPromo
