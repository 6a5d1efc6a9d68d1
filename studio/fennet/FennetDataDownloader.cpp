/*
 * Runs each download as an engine routine that suspends until the web request finishes, then
 * raises one completion event with the caller's id and either the received bytes or, after a
 * failure, no data.
 */
#include "studio/fennet/FennetDataDownloader.h"

#include "platform/net/EngineWebRequest.h"
#include "studio/fennet/Logger.h"

namespace Fennet::EngineBehaviours {

void FennetDataDownloader::Download(std::string dataId, std::string url) {
    StartRoutine(GetData(std::move(dataId), std::move(url)));
}

// Both strings are taken by value, so the coroutine's own copies stay valid across the suspension.
Engine::Routine FennetDataDownloader::GetData(std::string dataId, std::string url) {
    Utils::Logger::Info("Downloading from: " + url);
    Engine::Net::EngineWebRequest request(url);
    co_await request.SendWebRequest();
    const auto result = request.result();
    if (result == Engine::Net::WebRequestResult::ConnectionError ||
        result == Engine::Net::WebRequestResult::ProtocolError) {
        Utils::Logger::Error("error occurred while downloading: " + request.error());
        OnDataDownloadCompleted.Raise(DownloadedData{dataId, std::nullopt, false});
        co_return;
    }
    OnDataDownloadCompleted.Raise(DownloadedData{dataId, request.downloadedData(), true});
}

}  // namespace Fennet::EngineBehaviours
