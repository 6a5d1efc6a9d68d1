/*
 * Names the configuration's enum values, restores an empty queue source name and picks the
 * settings object that belongs to an ad unit. The switches have no default branch; a value outside
 * the enumeration falls through to the return after them.
 */
#include "sdk/crosspromo/CrossPromoConfigNode.h"

namespace Vantorin::CrossPromo {

std::string ToString(EditorEventBehaviour value) {
    switch (value) {
        case EditorEventBehaviour::SendSuccessEvents: return "SendSuccessEvents";
        case EditorEventBehaviour::SendFailedEvents: return "SendFailedEvents";
        case EditorEventBehaviour::DoNotSendEvents: return "DoNotSendEvents";
    }
    // A number without an enumerator prints as its digits, so 7 gives "7".
    return std::to_string(static_cast<std::int32_t>(value));
}

std::string ToString(EmbeddedSquareBehaviourOnClick value) {
    switch (value) {
        case EmbeddedSquareBehaviourOnClick::DoNothing: return "DoNothing";
        case EmbeddedSquareBehaviourOnClick::ShowNextVideo: return "ShowNextVideo";
        case EmbeddedSquareBehaviourOnClick::Hide: return "Hide";
    }
    return std::to_string(static_cast<std::int32_t>(value));
}

// After a repair the name is no longer empty, so a second call returns false.
bool CrossPromoConfigNode::Validate() {
    if (!waterfallsSource.empty()) return false;
    waterfallsSource = DefaultCrossPromoWaterfallSourceType;
    return true;
}

// The caller shares the node's own object, so changes made to it show here too.
std::shared_ptr<AdUnitConfiguration> CrossPromoConfigNode::GetAdUnitConfiguration(AdUnit adUnit) const {
    switch (adUnit) {
        case AdUnit::EmbeddedSquare: return embeddedSquareConfiguration;
        case AdUnit::Banner: return bannerConfiguration;
        case AdUnit::Interstitial: return interstitialConfiguration;
        case AdUnit::Rewarded: return rewardedConfiguration;
        case AdUnit::MoreGames: return moreGamesConfiguration;
        case AdUnit::InteractiveIcon: return interactiveIconsConfiguration;
    }
    return nullptr;
}

}  // namespace Vantorin::CrossPromo
