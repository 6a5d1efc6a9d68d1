/*
 * Supplies the MAX configuration node, masks the SDK key for display, picks the provider type for
 * an ad result type and describes the adapter's classes to the type registry. Both the
 * configuration lookup and the provider lookup register the types first, so neither depends on a
 * caller having done so. Registration in turn pulls in the ads module's types, whose interfaces
 * the providers here implement.
 */
#include "sdk/ads/AlmaxConfigNode.h"

#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/ads/AlMaxAdapterVersionInfo.h"
#include "sdk/ads/AlMaxBannerProvider.h"
#include "sdk/ads/AlMaxInterstitialProvider.h"
#include "sdk/ads/AlMaxMediationProviderSource.h"
#include "sdk/ads/AlMaxRewardedProvider.h"
#include "sdk/ads/AlmaxAppOpenProvider.h"
#include "sdk/ads/ApplovinMaxFoldout.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"

namespace Vantorin::Advertisements::AppLovinMAX {

// The result is as long as the key: "default" has 7 characters, so 3 stars and "ault" give
// "***ault".
std::string MaskedSdkKey(const std::string& sdkKey) {
    constexpr std::size_t shown = 4;
    // Keys of up to four characters come back unchanged. The check also protects the unsigned
    // subtraction below, which would wrap round to a huge count for a shorter key.
    if (sdkKey.size() <= shown) return sdkKey;
    return std::string(sdkKey.size() - shown, '*') + sdkKey.substr(sdkKey.size() - shown);
}

// Never returns null. The fallback is a new node at every call, so changes made to it do not reach
// the next caller.
std::shared_ptr<AlmaxConfigNode> CurrentAlmaxConfig() {
    RegisterAppLovinMaxTypes();
    const auto config = Core::Config();
    auto node = config ? config->GetConfigNode<AlmaxConfigNode>(AlmaxConfigNode::ConfigKey) : nullptr;
    return node ? node : std::make_shared<AlmaxConfigNode>();
}

// Compares type descriptors by address, so just the exact result interfaces listed match; a null
// or any other type gives null. A new ad format needs a branch here as well as its class in
// RegisterAppLovinMaxTypes.
const ::Engine::TypeInfo* AlMaxMediationProviderSource::GetProviderType(const ::Engine::TypeInfo* resultType) {
    RegisterAppLovinMaxTypes();
    auto& registry = ::Engine::TypeRegistry::Instance();
    if (!resultType) return nullptr;
    if (resultType == registry.Of<IBannerAdResult>()) return registry.Of<AlMaxBannerProvider>();
    if (resultType == registry.Of<IInterstitialAdResult>()) return registry.Of<AlMaxInterstitialProvider>();
    if (resultType == registry.Of<IRewardedAdResult>()) return registry.Of<AlMaxRewardedProvider>();
    if (resultType == registry.Of<IAppOpenAdResult>()) return registry.Of<AppOpenAds::AlmaxAppOpenProvider>();
    return nullptr;
}

void RegisterAppLovinMaxTypes() {
    // Must stay ahead of the registration below, which refers to the ads module's base and
    // interface types.
    RegisterAdvertisementsTypes();
    ::Engine::TypeRegistry::Instance().RegisterAssembly(
        "Vantorin.Advertisements.AppLovinMAX", [](::Engine::TypeRegistry::Unit& unit) {
            // The names are plain strings that the compiler does not check against the classes, so
            // a rename in C++ must be carried over by hand. The banner is the one provider here
            // that can also be hidden and destroyed; the fullscreen ones list just the ad unit and
            // mediation interfaces.
            unit.Class<AlMaxBannerProvider>("Vantorin.Advertisements.AppLovinMAX.AlMaxBannerProvider")
                .Base<StateEventBase>()
                .Implements<IAdUnitProvider<IBannerAdResult>, IMediationProvider, IHideableAdProvider,
                            IDestroyableAdProvider>();
            unit.Class<AlMaxInterstitialProvider>("Vantorin.Advertisements.AppLovinMAX.AlMaxInterstitialProvider")
                .Base<StateEventBase>()
                .Implements<IAdUnitProvider<IInterstitialAdResult>, IMediationProvider>();
            unit.Class<AlMaxRewardedProvider>("Vantorin.Advertisements.AppLovinMAX.AlMaxRewardedProvider")
                .Base<StateEventBase>()
                .Implements<IAdUnitProvider<IRewardedAdResult>, IMediationProvider>();
            unit.Class<AppOpenAds::AlmaxAppOpenProvider>("Vantorin.Advertisements.AppOpenAds.AlmaxAppOpenProvider")
                .Base<StateEventBase>()
                .Implements<IAdUnitProvider<IAppOpenAdResult>, IMediationProvider>();
            unit.Class<AlMaxMediationProviderSource>("Vantorin.Advertisements.AppLovinMAX.AlMaxMediationProviderSource")
                .Implements<IMediationProviderSource>();
            unit.Class<AlMaxAdapterVersionInfo>("Vantorin.Advertisements.AppLovinMAX.AlMaxAdapterVersionInfo")
                .Field("name", &AlMaxAdapterVersionInfo::name)
                .Field("version", &AlMaxAdapterVersionInfo::version);
            unit.Class<AlMaxAdapterVersionList>("Vantorin.Advertisements.AppLovinMAX.AlMaxAdapterVersionList")
                .Field("adapters", &AlMaxAdapterVersionList::adapters);
            unit.Class<ApplovinMaxFoldout>("Vantorin.Advertisements.AppLovinMAX.ApplovinMaxFoldout")
                .Implements<TesterGUI::ITesterGUIFoldout>();
            // Described to the registry because the node's segments list holds objects of this
            // class; AdapterUseChoice is here for the two adapter lists.
            unit.Class<Segment>("Vantorin.Advertisements.AppLovinMAX.Segment")
                .Field("mediaSource", &Segment::mediaSource)
                .Field("videoId", &Segment::videoId)
                .Field("interstitialId", &Segment::interstitialId)
                .Field("appOpenAdId", &Segment::appOpenAdId)
                .Field("bannerId", &Segment::bannerId);
            unit.Class<AdapterUseChoice>("Vantorin.Advertisements.AppLovinMAX.AdapterUseChoice")
                .Field("adapterName", &AdapterUseChoice::adapterName)
                .Field("use", &AdapterUseChoice::use)
                .Field("isRequired", &AdapterUseChoice::isRequired)
                .Field("isDefault", &AdapterUseChoice::isDefault);
            // Each Field string is the JSON key tied to that member. A member added to the node
            // needs a line here too, or the registry does not know of it and it keeps its C++
            // default.
            unit.Class<AlmaxConfigNode>("Vantorin.Advertisements.AppLovinMAX.AlmaxConfigNode")
                .Base<::Vantorin::ConfigNode>()
                .Field("appleAdapters", &AlmaxConfigNode::appleAdapters)
                .Field("androidAdapters", &AlmaxConfigNode::androidAdapters)
                .Field("showMediationDebugOnStart", &AlmaxConfigNode::showMediationDebugOnStart)
                .Field("appLovinId", &AlmaxConfigNode::appLovinId)
                .Field("videoId", &AlmaxConfigNode::videoId)
                .Field("interstitialId", &AlmaxConfigNode::interstitialId)
                .Field("appOpenAdId", &AlmaxConfigNode::appOpenAdId)
                .Field("bannerId", &AlmaxConfigNode::bannerId)
                .Field("adMobAppId", &AlmaxConfigNode::adMobAppId)
                .Field("enableSegmentationByMediaSource", &AlmaxConfigNode::enableSegmentationByMediaSource)
                .Field("startMediationOnInitialization", &AlmaxConfigNode::startMediationOnInitialization)
                .Field("segments", &AlmaxConfigNode::segments)
                .Field("enableMediationLogs", &AlmaxConfigNode::enableMediationLogs);
        });
}

}  // namespace Vantorin::Advertisements::AppLovinMAX
