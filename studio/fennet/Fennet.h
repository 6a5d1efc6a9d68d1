#pragma once

#include "platform/core/Event.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Number.h"
#include "studio/fennet/AdsNetworksSystem.h"
#include "studio/fennet/ContentAsset.h"
#include "studio/fennet/CrossPromoManager.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Fennet {

struct DownloadConfigResult;

namespace EngineBehaviours {
class FennetDataDownloader;
class FennetCoroutineRunner;
}  // namespace EngineBehaviours

// The SDK's entry: Initialize downloads the configuration for an application key, and the outcome
// arrives through OnInitializationCompleted. Main thread only.
bool Initialize(const std::string& appKey, bool debugMode);
void SetIsAgeRestrictedUser(bool value);

bool Initialized();
bool DebugMode();
bool IsAgeRestrictedUser();
bool EnableInfoLogs();
void SetEnableInfoLogs(bool enabled);
bool EnableErrorLogs();
void SetEnableErrorLogs(bool enabled);
// The current configuration's key; the empty string while there is no configuration, none when the
// configuration has no key.
std::optional<std::string> AppKey();
bool IsContentManagerReady();
bool CrossPromoInitialized();
// Made on first use and again once destroyed; they survive scene loads.
EngineBehaviours::FennetDataDownloader& DataDownloader();
EngineBehaviours::FennetCoroutineRunner& CoroutineRunner();

extern Engine::Event<bool> OnInitializationCompleted;
extern Engine::Event<> OnContentDownloaded;
extern Engine::Event<> OnCrossPromoReady;

bool HasMetadataKey(const std::string& key);
std::optional<std::string> GetMetadataValueRaw(const std::string& key);
void SetMetadataValue(const std::string& key, const std::string& value);
namespace Detail {
void LogMetadataConvertingError(const std::exception& error);
}
// The raw value converted under the device's culture; the default when absent or not convertible.
template <class T>
T GetMetadataValue(const std::string& key, T defaultValue) {
    const auto raw = GetMetadataValueRaw(key);
    if (!raw) return defaultValue;
    try {
        if constexpr (std::is_same_v<T, std::string>)
            return *raw;
        else if constexpr (std::is_same_v<T, bool>) {
            std::string lower;
            for (char c : *raw) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            if (lower == "true") return true;
            if (lower == "false") return false;
            throw Engine::FormatException("String '" + *raw + "' was not recognized as a valid Boolean.");
        } else
            return Engine::Number::Parse<T>(*raw, Engine::Number::DefaultStyles<T>(),
                                            Engine::CultureInfo::CurrentCulture());
    } catch (const std::exception& e) {
        Detail::LogMetadataConvertingError(e);
        return defaultValue;
    }
}

std::vector<Ads::SupportedAdsType> SupportedAdsTypes();
std::vector<Ads::SupportedAdsNetwork> SupportedAdsNetworks();
std::vector<Ads::SupportedAdsNetwork> GetSupportedAdsNetworksForType(const std::string& adType);
Ads::SupportedAdsNetwork NextAdNetworkForType(std::int32_t adTypeId);
Ads::SupportedAdsNetwork NextAdNetworkForType(const std::string& adTypeName);
void ReportAdNetworkSuccess(const std::string& adTypeName, const std::string& networkName);
void ReportAdNetworkFail(const std::string& adTypeName, const std::string& networkName);
bool IsAdTypeSupported(const std::string& adTypeName);
bool IsAdNetworkSupported(const std::string& networkName);

bool GetAsset(const std::string& id, ContentAsset& asset);
// The content file's address: the test endpoint in debug mode, else the production one.
std::string GetUrlFromFilePath(const std::string& filePath);

std::shared_ptr<CrossPromoData> GetPromoData();
void CrossPromoAdClicked(const std::shared_ptr<CrossPromoData>& data);

// The privacy dialog; the first button opens the privacy-policy page.
bool ShowGdprWindow();

// The start-up, run when the configuration download has finished.
void OnDownloadConfigCompleted(const DownloadConfigResult& result);

// The configuration's address for an application key (production endpoint).
std::string GetConfigUrl(const std::string& appKey);

// Other endpoints for the configuration ("{0}": the application key) and the content files ("{0}":
// the file path); none keeps the built-in one. The built-in hosts are placeholders, so tests serve
// from a local server (tests).
void SetEndpointsForTests(std::optional<std::string> configUrlTemplate, std::optional<std::string> contentPathTemplate);

// Back to the state before the first Initialize, as a new run of the app starts (tests).
void ResetForTests();

}  // namespace Fennet
