#pragma once

#include "sdk/foundation/config/ConfigNode.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Advertisements::AppLovinMAX {

// Ad unit ids that replace the node's for installs from one media source; an empty id keeps the node's.
class Segment {
public:
    Segment() = default;
    Segment(std::string source, std::string interstitial, std::string video, std::string appOpen, std::string banner)
        : mediaSource(std::move(source)),
          videoId(std::move(video)),
          interstitialId(std::move(interstitial)),
          appOpenAdId(std::move(appOpen)),
          bannerId(std::move(banner)) {}

    std::string mediaSource;  // compared exactly with the install's media source
    std::string videoId;
    std::string interstitialId;
    std::string appOpenAdId;
    std::string bannerId;
};

// One mediated network adapter picked for a build; only the build tooling reads these.
class AdapterUseChoice {
public:
    std::string adapterName;
    bool use = true;
    bool isRequired = false;
    bool isDefault = false;
};

// The "AlmaxConfigNode" section: the MAX SDK key, the four ad unit ids and their overrides by media
// source, and when MAX starts. JSON keys are the field names. Main thread.
class AlmaxConfigNode : public ::Vantorin::ConfigNode {
public:
    static constexpr const char* ConfigKey = "AlmaxConfigNode";

    std::vector<std::shared_ptr<AdapterUseChoice>> appleAdapters;
    std::vector<std::shared_ptr<AdapterUseChoice>> androidAdapters;
    bool showMediationDebugOnStart = false;
    std::string appLovinId = "default";
    std::string videoId;
    std::string interstitialId;
    std::string appOpenAdId;
    std::string bannerId;
    std::string adMobAppId;
    bool enableSegmentationByMediaSource = false;
    // Otherwise MAX starts at a provider's first prepare.
    bool startMediationOnInitialization = true;
    std::vector<std::shared_ptr<Segment>> segments;
    bool enableMediationLogs = false;

    std::string Key() const override { return ConfigKey; }
};

// The MAX key as logs and panels show it: all but the last four characters masked.
std::string MaskedSdkKey(const std::string& sdkKey);

// The node of the current configuration; its defaults when there is none.
std::shared_ptr<AlmaxConfigNode> CurrentAlmaxConfig();

// Registers the adapter's configuration, providers and source (after the ads module's own types), so
// that the ads service finds the MAX providers; later calls do nothing.
void RegisterAppLovinMaxTypes();

}  // namespace Vantorin::Advertisements::AppLovinMAX
