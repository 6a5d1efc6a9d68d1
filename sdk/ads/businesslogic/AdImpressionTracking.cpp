/*
 * Adds each ad impression's revenue to a lifetime total and reports both the impression and the
 * revenue marks it passes to Firebase, attribution, Facebook and TikTok. TrackAdImpression moves
 * the work to the main thread where needed, then runs RevenueStep and SendImpressionEvents. Four
 * threshold calculators share the one total and call back into the matching Send method; a
 * separate dynamic event has its own threshold and a flag that stops it from repeating.
 * SetConfiguration decides which sources and sinks take part.
 */
#include "sdk/ads/businesslogic/AdImpressionTracking.h"

#include "platform/runtime/Format.h"
#include "platform/runtime/Number.h"
#include "platform/storage/Preferences.h"
#include "sdk/ads/businesslogic/CustomAdImpressionInfo.h"
#include "sdk/ads/businesslogic/RemoteValues.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/IFirebaseService.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"
#include "sdk/privacy/IAttributionService.h"
#include "sdk/privacy/IFacebookService.h"
#include "sdk/privacy/ITikTokAppEventsService.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vantorin::BusinessLogic {

using Attribution::AdRevenueMediation;
using ::Engine::CultureInfo;
using ::Engine::Number;

namespace {

constexpr const char* ClassName = "AdImpressionTracking";
constexpr const char* Currency = "USD";

// "ad_revenue_over_0_1": the float in the invariant default format, dots as underscores.
std::string OverName(float threshold) {
    std::string text = Number::ToString(threshold);
    std::replace(text.begin(), text.end(), '.', '_');
    return "ad_revenue_over_" + text;
}

// "ad_revenue_0_10_usd": dollars and cents.
std::string UsdName(float threshold) {
    // Formatting rounds to cents, so thresholds that differ by less than a cent can share a name:
    // 0.101 and 0.104 both give "ad_revenue_0_10_usd".
    const std::string text = Number::ToString(threshold, "0.00");
    const auto dot = text.find('.');
    // Without a dot, the first substr takes the whole text and the cents become "00".
    return "ad_revenue_" + text.substr(0, dot) + "_" +
           (dot == std::string::npos ? std::string("00") : text.substr(dot + 1)) + "_usd";
}

std::string CurrentCultureText(float threshold) {
    return Number::ToString(threshold, {}, CultureInfo::CurrentCulture());
}

std::string FirebasePlatformName(const std::string& mediation) {
    if (mediation == "LevelPlay") return "ironSource";
    if (mediation == "AdMob" || mediation == "CloudX") return mediation;
    // Everything else ends up here, "AlMAX" as well as a name nobody listed. MediationValue treats
    // an unlisted name differently and gives Custom.
    return "appLovinMAX";
}

// Names are compared exactly, including case, so "Admob" would count as Custom.
AdRevenueMediation MediationValue(const std::string& mediation) {
    if (mediation == "LevelPlay") return AdRevenueMediation::LevelPlay;
    if (mediation == "AlMAX") return AdRevenueMediation::AppLovinMax;
    if (mediation == "AdMob") return AdRevenueMediation::AdMob;
    if (mediation == "CloudX") return AdRevenueMediation::CloudX;
    return AdRevenueMediation::Custom;
}

// Used for the history line, which thus shows the mapped value: an impression from "AlMAX" reads
// "AppLovinMax" there.
const char* MediationName(AdRevenueMediation mediation) {
    switch (mediation) {
        case AdRevenueMediation::LevelPlay: return "LevelPlay";
        case AdRevenueMediation::AppLovinMax: return "AppLovinMax";
        case AdRevenueMediation::Custom: return "Custom";
        case AdRevenueMediation::Direct: return "Direct";
        case AdRevenueMediation::Other: return "Other";
        case AdRevenueMediation::AdMob: return "AdMob";
        case AdRevenueMediation::CloudX: return "CloudX";
    }
    return "Custom";
}

std::string StoredAdSource() {
    // A missing key gives a real name to match, so a list can admit or bar "unknown" like any
    // other source. Preferences are read on each check, and a source stored later counts from the
    // next threshold on.
    if (!::Engine::Storage::Preferences::HasKey(AdImpressionTracking::AdSourcePrefsKey)) return "unknown";
    return ::Engine::Storage::Preferences::GetString(AdImpressionTracking::AdSourcePrefsKey);
}

// Black list first; a white list, when there is one, must name the source.
bool IsWhitelisted(const char* method, const std::set<std::string>& whitelist, const std::set<std::string>& blacklist) {
    const std::string source = StoredAdSource();
    // A source on both lists is refused. With both lists empty every source passes; with only a
    // white list of "a", source "b" is refused.
    const bool whitelisted = !blacklist.count(source) && (whitelist.empty() || whitelist.count(source));
    Log::InfoFormat("{0} :: {1} :: source=>{2} :: isWhitelisted=>{3}", ClassName, method, source,
                    std::string(whitelisted ? "True" : "False"));
    return whitelisted;
}

}  // namespace

AdImpressionTracking::AdImpressionTracking(const Configuration::BusinessLogicConfigNode& configNode)
    : eventHistory(std::make_shared<EventHistory>(ClassName)),
      lifetimeRevenue(std::make_shared<LifetimeRevenue>(LifetimeRevenue::DefaultPrefsKey)) {
    // All four calculators hold the same LifetimeRevenue object, so one Increase is visible to
    // each of them; only their threshold lists differ.
    firebaseThresholdCalculator =
        std::make_unique<ThresholdCalculator>(lifetimeRevenue, configNode.firebaseAdRevenueThresholds);
    mmpThresholdCalculator = std::make_unique<ThresholdCalculator>(lifetimeRevenue, configNode.mmpAdRevenueThresholds);
    facebookThresholdCalculator =
        std::make_unique<ThresholdCalculator>(lifetimeRevenue, configNode.facebookAdRevenueThresholds);
    tikTokThresholdCalculator =
        std::make_unique<ThresholdCalculator>(lifetimeRevenue, configNode.tikTokAdRevenueThresholds);
    // A total that already stands at the default threshold counts as reported, so a new session
    // does not send the dynamic event again. SetConfiguration works this out anew when it reads a
    // remote threshold.
    dynamicAdRevenueReached = lifetimeRevenue->Revenue() >= DefaultDynamicAdRevenueThreshold;
    // Looked up once, here, so the services should be in the core before this object is built.
    // Each pointer is checked before use, and a sink that is absent is skipped.
    firebaseService = Core::GetService<Firebase::IFirebaseService>();
    attributionService = Core::GetService<Attribution::IAttributionService>();
    facebookService = Core::GetService<Facebook::IFacebookService>();
    tikTokAppEventsService = Core::GetService<TikTokAppEvents::ITikTokAppEventsService>();
}

// ---- impressions ----

void AdImpressionTracking::TrackAdImpression(const Advertisements::IAdImpressionInfo& impressionData) {
    if (!Utility::ThreadUtility::IsMainThread()) {
        // The sinks are main-thread services: the whole impression moves there, its events first.
        auto copy = std::make_shared<const Advertisements::AdImpressionInfo>(
            impressionData.Mediation(), impressionData.Placement(), impressionData.Revenue(),
            impressionData.AdNetwork(), impressionData.AdFormat(), impressionData.AdUnitId());
        // A weak pointer keeps queued work from prolonging this object's life; if it is gone by
        // then, the impression is dropped. The object must be owned by a shared_ptr, otherwise
        // this pointer is empty and the queued impression is dropped too.
        const std::weak_ptr<AdImpressionTracking> weak = weak_from_this();
        Utility::ThreadUtility::ExecuteOnMainThread([weak, copy] {
            const auto self = weak.lock();
            if (!self) return;
            self->SendImpressionEvents(*copy);
            self->RevenueStep(copy->Revenue());
        });
        return;
    }
    // On this path the total grows first, so threshold events leave before the events of the
    // impression that caused them. The queued path runs the two steps the other way round.
    RevenueStep(impressionData.Revenue());
    SendImpressionEvents(impressionData);
}

void AdImpressionTracking::RevenueStep(double revenue) {
    // Must come before the calculators and the dynamic check, which judge the total with this
    // impression included.
    lifetimeRevenue->Increase(revenue);
    firebaseThresholdCalculator->CalculateThreshold([this](float threshold) { SendFirebaseThreshold(threshold); });
    mmpThresholdCalculator->CalculateThreshold([this](float threshold) { SendMmpThreshold(threshold); });
    facebookThresholdCalculator->CalculateThreshold([this](float threshold) { SendFacebookThreshold(threshold); });
    tikTokThresholdCalculator->CalculateThreshold([this](float threshold) { SendTikTokThreshold(threshold); });
    SendDynamicAdRevenueEvent();
}

void AdImpressionTracking::SendImpressionEvents(const Advertisements::IAdImpressionInfo& impressionData) {
    const std::string& mediation = impressionData.Mediation();
    // Firebase records ad_impression by itself for a linked AdMob account, so sending another
    // would count that revenue twice. The attribution and Facebook reports below still include
    // AdMob.
    if (mediation != "AdMob" && firebaseService) {
        firebaseService->LogEvent("ad_impression",
                                  Firebase::EventParameters{{"ad_platform", FirebasePlatformName(mediation)},
                                                            {"ad_source", impressionData.AdNetwork()},
                                                            {"ad_format", impressionData.AdFormat()},
                                                            {"ad_unit_name", impressionData.Placement()},
                                                            {"currency", std::string(Currency)},
                                                            {"value", impressionData.Revenue()}});
    }
    const AdRevenueMediation mediationValue = MediationValue(mediation);
    if (attributionService)
        attributionService->LogAdRevenue(impressionData.AdNetwork(), mediationValue, impressionData.Revenue(), Currency,
                                         Attribution::AttributionParameters{{"ad_unit", impressionData.AdFormat()}});
    // Facebook takes the amount as a float, while the other two sinks receive the full double.
    if (facebookService)
        facebookService->LogEvent("AdImpression", static_cast<float>(impressionData.Revenue()),
                                  Facebook::EventParameters{{"fb_currency", std::string(Currency)}});
    // An AdMob impression is noted although its Firebase event was skipped. With Facebook as the
    // only sink, nothing is noted.
    if (firebaseService || attributionService)
        eventHistory->AddToHistory(::Engine::Format(
            CultureInfo::CurrentCulture(), "ad impression :{0} revenue {1} ({2}/{3}) ", impressionData.AdFormat(),
            impressionData.Revenue(), std::string(MediationName(mediationValue)), impressionData.AdNetwork()));
}

// ---- thresholds ----

void AdImpressionTracking::SendFirebaseThreshold(float threshold) {
    if (!firebaseService) return;
    // The history uses the device culture and the event name does not: 0.1 may read
    // "ad_revenue_over_0,1" here where a comma is the decimal sign, while the event stays
    // "ad_revenue_over_0_1".
    eventHistory->AddToHistory("firebase: ad_revenue_over_" + CurrentCultureText(threshold));
    firebaseService->LogEventOnce(OverName(threshold));
}

void AdImpressionTracking::SendMmpThreshold(float threshold) {
    // The list check runs first, so its decision is logged even when there is no attribution
    // service. A refused threshold is not kept here for a later try.
    if (!IsMmpWhitelisted() || !attributionService) return;
    attributionService->SendEvent(OverName(threshold));
    eventHistory->AddToHistory("ad_revenue_over_" + CurrentCultureText(threshold));
}

void AdImpressionTracking::SendFacebookThreshold(float threshold) {
    // Facebook has its own pair of lists, so a source barred for attribution can still pass here.
    if (!IsFbWhitelisted() || !facebookService) return;
    const std::string name = UsdName(threshold);
    facebookService->LogEvent(name);
    eventHistory->AddToHistory(name);
}

void AdImpressionTracking::SendTikTokThreshold(float threshold) {
    // No source list applies to TikTok; the service alone decides.
    if (!tikTokAppEventsService) return;
    const std::string name = UsdName(threshold);
    tikTokAppEventsService->TrackCustomEvent(name);
    eventHistory->AddToHistory(name);
}

bool AdImpressionTracking::IsFbWhitelisted() const {
    return IsWhitelisted("IsFbWhitelisted", facebookWhitelist, facebookBlacklist);
}
bool AdImpressionTracking::IsMmpWhitelisted() const {
    return IsWhitelisted("IsMmpWhitelisted", mmpWhitelist, mmpBlacklist);
}

void AdImpressionTracking::SendDynamicAdRevenueEvent() {
    // While all three flags are off, the reached flag is left alone, so switching one on later can
    // still send the event at the next impression.
    if (dynamicAdRevenueReached || !(dynamicAdRevenueFacebook || dynamicAdRevenueMmp || dynamicAdRevenueTikTok)) return;
    // Reaching the threshold exactly is enough. With a threshold of 5, a total of 4.5 sends
    // nothing, 5 sends the event, and 5.5 is stopped by the reached flag.
    if (lifetimeRevenue->Revenue() < dynamicAdRevenueThreshold) return;
    // Set once for all sinks, whether or not their services exist. A sink that is switched on
    // afterwards does not get the event for this threshold.
    dynamicAdRevenueReached = true;
    if (dynamicAdRevenueFacebook && facebookService) {
        facebookService->LogEvent("ad_revenue_dynamic_fb");
        eventHistory->AddToHistory("ad_revenue_dynamic_fb");
    }
    if (dynamicAdRevenueTikTok && tikTokAppEventsService) {
        tikTokAppEventsService->TrackCustomEvent("ad_revenue_dynamic_tiktok");
        eventHistory->AddToHistory("ad_revenue_dynamic_tiktok");
    }
    if (dynamicAdRevenueMmp && attributionService) {
        attributionService->SendEvent("ad_revenue_dynamic_mmp");
        eventHistory->AddToHistory("ad_revenue_dynamic_mmp");
    }
}

// ---- configuration ----

void AdImpressionTracking::SetConfiguration(const Configuration::BusinessLogicConfigNode& configNode,
                                            const Firebase::RemoteConfigValues* config) {
    // Local settings are assigned outright and can switch a sink off. This path leaves the source
    // lists, the dynamic threshold and the reached flag as they were.
    if (!configNode.importFirebaseConfig) {
        dynamicAdRevenueFacebook = configNode.useDynamicRevenueFb;
        dynamicAdRevenueMmp = configNode.useDynamicRevenueMmp;
        dynamicAdRevenueTikTok = configNode.useDynamicRevenueTikTok;
        return;
    }
    RemoteValues::FillList(facebookWhitelist, config, "FB_REVENUE_WHITELIST");
    RemoteValues::FillList(facebookBlacklist, config, "FB_REVENUE_BLACKLIST");
    RemoteValues::FillList(mmpWhitelist, config, "AF_REVENUE_WHITELIST");
    RemoteValues::FillList(mmpBlacklist, config, "AF_REVENUE_BLACKLIST");
    if (!config) return;
    // Remote values only switch a sink on. A missing or false value keeps the current setting, so
    // a later configuration cannot turn it off on this path.
    if (RemoteValues::IsTrue(config, "AD_REVENUE_DYNAMIC_FB")) dynamicAdRevenueFacebook = true;
    if (RemoteValues::IsTrue(config, "AD_REVENUE_DYNAMIC_MMP")) dynamicAdRevenueMmp = true;
    if (RemoteValues::IsTrue(config, "AD_REVENUE_DYNAMIC_TIKTOK")) dynamicAdRevenueTikTok = true;
    if (dynamicAdRevenueFacebook || dynamicAdRevenueMmp || dynamicAdRevenueTikTok) {
        // Read only when some sink is on, including one switched on by an earlier call. Without
        // the value, both the threshold and the reached flag stay unchanged.
        if (const auto threshold = RemoteValues::Find(config, "AD_REVENUE_DYNAMIC_THRESHOLD")) {
            double parsed = 0;
            // "NaN" reads as a number but would hold the event back for good.
            const bool read =
                Number::TryParse(*threshold, ::Engine::NumberStyles::Any, CultureInfo::InvariantCulture(), parsed) &&
                std::isfinite(parsed);
            dynamicAdRevenueThreshold = read ? parsed : DefaultDynamicAdRevenueThreshold;
            // Judged against the new threshold without sending anything. With a total of 12, a
            // threshold of 10 marks the event as done, while raising it to 20 arms it again until
            // the total gets there.
            dynamicAdRevenueReached = lifetimeRevenue->Revenue() >= dynamicAdRevenueThreshold;
        }
    }
    // Concerns the attribution calculator alone, and nothing here switches its events off again.
    if (RemoteValues::IsTrue(config, "AF_TRACKING_IMPRESSION")) mmpThresholdCalculator->SetEventsEnabled(true);
}

}  // namespace Vantorin::BusinessLogic
