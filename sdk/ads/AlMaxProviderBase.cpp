/*
 * Holds the helpers the MAX providers share: two that turn plugin records into log text, and one
 * that replaces ad unit ids for players from a given media source.
 */
#include "sdk/ads/AlMaxProviderBase.h"

namespace Vantorin::Advertisements::AppLovinMAX {

std::string ExpandAdInfo(const ::Engine::Services::MaxAdInfo* adInfo) {
    if (!adInfo) return "Null adInfo";
    return "adUnitId " + adInfo->AdUnitIdentifier + " networkName " + adInfo->NetworkName +
           ::Engine::Format(" creativeIdentifier {0} placement {1} revenue {2}", adInfo->CreativeIdentifier,
                            adInfo->Placement, adInfo->Revenue);
}

std::string ExpandErrorInfo(const ::Engine::Services::MaxErrorInfo* errorInfo) {
    if (!errorInfo) return "Null error info";
    return ::Engine::Format(
        "Code={0} Message={1} AdLoadFailureInfo={2} MediatedNetworkErrorMessage= {3} errorInfo.ToString(){4}",
        ::Engine::Services::ToString(errorInfo->CodeName()), errorInfo->Message, errorInfo->AdLoadFailureInfo,
        errorInfo->MediatedNetworkErrorMessage, errorInfo->ToString());
}

// Changes ids in place. With a segment for "x" that sets only bannerId, a media source of "x"
// replaces the banner id and keeps the other three; an unmatched source changes nothing.
void ChangeConfigurationForSegment(AlMaxAdUnitIds& ids, const AlmaxConfigNode& node,
                                   const std::optional<std::string>& mediaSource) {
    if (!mediaSource || mediaSource->empty() || !node.enableSegmentationByMediaSource || node.segments.empty()) return;
    for (const auto& segment : node.segments) {
        // The comparison is exact, including case, and null segments are skipped.
        if (!segment || segment->mediaSource != *mediaSource) continue;
        if (!segment->bannerId.empty()) ids.bannerId = segment->bannerId;
        if (!segment->interstitialId.empty()) ids.interstitialId = segment->interstitialId;
        if (!segment->videoId.empty()) ids.videoId = segment->videoId;
        if (!segment->appOpenAdId.empty()) ids.appOpenId = segment->appOpenAdId;
        // The first match wins, so a later segment for the same source is not read.
        return;
    }
}

}  // namespace Vantorin::Advertisements::AppLovinMAX
