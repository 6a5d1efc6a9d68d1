#include "studio/fennet/ConfigurationDownloader.h"

#include "platform/runtime/Format.h"
#include "platform/core/Ref.h"
#include "studio/fennet/ConfigurationBackup.h"
#include "studio/fennet/ConfigurationParser.h"
#include "studio/fennet/Fennet.h"
#include "studio/fennet/FennetDataDownloader.h"
#include "studio/fennet/FennetSettings.h"
#include "studio/fennet/Logger.h"

#include <vector>

namespace Fennet {
namespace {
constexpr const char* ConfigDataId = "_fennet_config";
using Utils::Logger;

// One subscription per download started; each completion drops the latest, as removing a handler does.
Engine::Ref<EngineBehaviours::FennetDataDownloader> subscribedDownloader;
std::vector<Engine::EventToken> subscriptions;
}  // namespace

Engine::Event<const DownloadConfigResult&> ConfigurationDownloader::OnDownloadConfigCompleted;

void ConfigurationDownloader::Download(const std::string& appKey) { DownloadFromUrl(Fennet::GetConfigUrl(appKey)); }

void ConfigurationDownloader::DownloadFromUrl(const std::string& url) {
    auto& downloader = DataDownloader();
    if (subscribedDownloader.get() != &downloader) subscriptions.clear();
    subscribedDownloader = &downloader;
    subscriptions.push_back(downloader.OnDataDownloadCompleted.Add(&ConfigurationDownloader::OnDownloadCompleted));
    downloader.Download(ConfigDataId, url);
}

void ConfigurationDownloader::OnDownloadCompleted(const EngineBehaviours::DownloadedData& downloadedData) {
    if (downloadedData.DataId != ConfigDataId) return;
    DownloadConfigResult result;
    bool loaded = false;
    if (downloadedData.Success && downloadedData.Data) {
        const std::string text(downloadedData.Data->begin(), downloadedData.Data->end());
        loaded =
            LoadJson(text, result.ConfigurationJson, true) && ConfigurationParser::Parses(result.ConfigurationJson);
        // An answer that cannot run the SDK is as good as no answer: the last good backup serves instead.
        if (!loaded) Logger::Info("Downloaded config file is unusable, trying to reach a backup");
    } else {
        Logger::Info("Couldn't download config file, trying to reach a backup");
    }
    if (!loaded) loaded = LoadJson(ConfigurationBackup::GetLastSavedConfig(), result.ConfigurationJson, false);
    result.Success = loaded;
    if (!result.Success) result.ConfigurationJson = {};
    OnDownloadConfigCompleted.Raise(result);
    if (subscribedDownloader && !subscriptions.empty()) {
        subscribedDownloader->OnDataDownloadCompleted.Remove(subscriptions.back());
        subscriptions.pop_back();
    }
}

bool ConfigurationDownloader::LoadJson(const std::optional<std::string>& json, ConfigurationJson& configJson,
                                       bool doBackup) {
    if (!json || json->empty()) return false;
    std::string error;
    if (!ReadConfigurationJson(*json, configJson, error)) {
        Logger::Error(error);
        return false;
    }
    // Only a text that also parses may replace the last good backup; otherwise one bad answer from
    // the server would leave the next offline start with nothing usable.
    if (doBackup && ConfigurationParser::Parses(configJson)) ConfigurationBackup::SubmitConfig(*json);
    return true;
}

}  // namespace Fennet
