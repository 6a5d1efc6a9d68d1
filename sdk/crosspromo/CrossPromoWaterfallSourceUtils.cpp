/*
 * Works out which store the device belongs to and translates between ad units, queue answers and
 * assets. GetPlatformID is the base: the click targets and the fallback vendor bundle id are
 * derived from it, so an emulated store shows up in them too. The queue lookup goes through the
 * same unit names that GetAdUnitTypeString produces. Nothing is kept between calls; the platform
 * state and the configuration are read afresh.
 */
#include "sdk/crosspromo/CrossPromoWaterfallSourceUtils.h"

#include "platform/core/Application.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextInfo.h"
#include "sdk/crosspromo/CrossPromoWaterfallSourceConfigNode.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"

#include <algorithm>

namespace Vantorin::CrossPromo::WaterfallSource {

namespace {

bool IsApplePlatform() {
    const auto platform = ::Engine::Application::platform();
    return platform == ::Engine::DevicePlatform::iOS || platform == ::Engine::DevicePlatform::AppleTV;
}

// Only a build that can be debugged may pose as another store's install.
bool MayEmulateStore() {
    // The editor qualifies on its own, while a device build must be both a debug build and on
    // Android.
    return ::Engine::Application::isEditor() ||
           (::Engine::Application::isDebugBuild() &&
            ::Engine::Application::platform() == ::Engine::DevicePlatform::Android);
}

}  // namespace

std::string CrossPromoWaterfallSourceUtils::GetPlatformID() {
    if (MayEmulateStore()) {
        const auto config = Core::Config();
        // A missing configuration or node is not an error; the real store is then worked out
        // below.
        const auto node = config ? config->GetConfigNode<CrossPromoWaterfallSourceConfigNode>(
                                       CrossPromoWaterfallSourceConfigNode::ConfigNodeKey)
                                 : nullptr;
        if (node && node->emulateTargetStore) {
            switch (node->emulatedTargetStore) {
                case EmulatedStore::GooglePlay: return "android";
                case EmulatedStore::AmazonApps: return "amazon";
                case EmulatedStore::SamsungGalaxy: return "samsung";
            }
            // Reached only when the configured number matches no enumerator, because each case
            // above returns.
            throw ::Engine::ArgumentException("Could not match store " +
                                              std::to_string(static_cast<int>(node->emulatedTargetStore)) + ".");
        }
    }
    if (IsApplePlatform()) return "ios";
    // The installer separates Amazon from all other Android installs; "samsung" comes from
    // emulation alone.
    if (::Engine::Application::installerName() == AmazonAppStoreBundleId) return "amazon";
    return "android";
}

std::vector<std::string> CrossPromoWaterfallSourceUtils::GetSupportedClickTargets() {
    std::vector<std::string> targets;
    targets.emplace_back(::Engine::Application::platform() == ::Engine::DevicePlatform::iOS ? "ios" : "android");
    const std::string platformId = GetPlatformID();
    // Avoids a duplicate: a Google Play install gives "android", "web", while an Amazon one gives
    // "android", "amazon", "web".
    if (std::find(targets.begin(), targets.end(), platformId) == targets.end()) targets.push_back(platformId);
    targets.emplace_back("web");
    return targets;
}

std::string CrossPromoWaterfallSourceUtils::GetAdUnitTypeString(AdUnit adUnit) {
    // The five names must equal those GetSupportedAdUnits sends, since answers are matched against
    // them.
    switch (adUnit) {
        case AdUnit::EmbeddedSquare: return "embedded";
        case AdUnit::Banner: return "banner";
        case AdUnit::Interstitial: return "interstitial";
        case AdUnit::Rewarded: return "rewarded";
        case AdUnit::InteractiveIcon: return "interactiveIcons";
        default: return "unknown";
    }
}

std::shared_ptr<CrossPromoQueue> CrossPromoWaterfallSourceUtils::GetQueueForAdUnit(
    const CrossPromoWaterfallResponse& response, AdUnit adUnit) {
    const std::string name = GetAdUnitTypeString(adUnit);
    // The first queue with the unit's name wins and null entries are passed over; no match gives
    // nullptr.
    for (const auto& queue : response.queues)
        if (queue && queue->adUnit == name) return queue;
    return nullptr;
}

std::shared_ptr<Asset> CrossPromoWaterfallSourceUtils::CreateFromQueueModel(const QueueAsset& queueAsset) {
    auto asset = std::make_shared<Asset>();
    asset->RemoteUri = queueAsset.url;
    auto info = std::make_shared<AssetInfo>();
    info->adUnitFormat = queueAsset.adUnitFormat;
    info->assetId = queueAsset.assetId;
    info->size = queueAsset.size;
    info->originalName = queueAsset.originalName;
    info->isSplitScreen = queueAsset.isSplitScreen;
    info->isMoreGames = queueAsset.isMoreGames;
    asset->AssetInfo = std::move(info);
    return asset;
}

std::shared_ptr<QueueAsset> CrossPromoWaterfallSourceUtils::GetFromAssets(
    const std::vector<std::shared_ptr<QueueAsset>>& assets, const std::string& adUnitFormat) {
    // Format names are compared without regard to case, and the first match in list order is
    // returned.
    for (const auto& asset : assets)
        if (asset && ::Engine::TextInfo::EqualsIgnoreCaseInvariant(asset->adUnitFormat, adUnitFormat)) return asset;
    return nullptr;
}

std::string CrossPromoWaterfallSourceUtils::GetVendorBundleId() {
    // A reported installer beats the platform id, even an emulated one. Below this line the
    // installer is empty, so "amazon" and "samsung" can only come from emulation.
    if (!::Engine::Application::installerName().empty()) return ::Engine::Application::installerName();
    const std::string platformId = GetPlatformID();
    if (platformId == "amazon") return AmazonAppStoreBundleId;
    if (platformId == "samsung") return SamsungGalaxyStoreBundleId;
    if (platformId == "ios") return AppleAppStoreBundleId;
    return GooglePlayStoreBundleId;
}

}  // namespace Vantorin::CrossPromo::WaterfallSource
