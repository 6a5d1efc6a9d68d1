/*
 * Builds the diff and cancellation requests, runs each in a detached coroutine and hands the
 * decoded answer to the queued callbacks. Both public diff overloads fill their own payload type
 * and meet in the private template, which adds the player seed, the current experiment and the
 * parameters. The coroutines hold the owner weakly, so an answer arriving after its destruction is
 * dropped together with its callbacks. The object must be owned by a shared_ptr, as weak_from_this
 * yields nothing otherwise.
 */
#include "sdk/foundation/webconfigurator/ConfigDiffDownload.h"

#include "platform/core/Random.h"
#include "platform/net/EngineWebRequest.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/UrlEscape.h"
#include "platform/runtime/Utf8.h"
#include "platform/storage/Preferences.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::WebConfigurator {

using Configuration::RemoteDiffConfigNode;
using Configuration::WebRequestConfiguration;
using Prefs = ::Engine::Storage::Preferences;

// A freshly loaded configuration is stored in the core, so later readers work on the same object
// instead of loading another.
std::shared_ptr<Config> RunningConfig() {
    auto config = Core::Config();
    if (!config) {
        config = ConfigTools::LoadConfig();
        Core::SetConfig(config);
    }
    return config;
}

// Null when there is no configuration; callers must also expect a configuration without this node.
std::shared_ptr<Configuration::RemoteDiffConfigNode> ReadDiffInfo() {
    const auto config = RunningConfig();
    return config ? config->GetConfigNode<RemoteDiffConfigNode>(RemoteDiffConfigNode::ConfigKey) : nullptr;
}

namespace {

// Reads two bytes at a time from the given offset, which skips the mark. An odd last byte is
// dropped.
void AppendUtf16(std::string& out, const std::vector<std::uint8_t>& bytes, std::size_t from, bool bigEndian) {
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
        char32_t unit = bigEndian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]);
        // A high surrogate needs a following low one. For D83D DE00 the sum is 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600, and the extra step of i skips the second unit.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = bigEndian ? (bytes[i + 2] << 8 | bytes[i + 3]) : (bytes[i + 3] << 8 | bytes[i + 2]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                // Only the unpaired high surrogate is replaced. As i is not advanced further, the
                // unit after it is decoded on its own and not lost.
                unit = ::Engine::Utf8::ReplacementCharacter;
            }
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Reached by a low surrogate with no high one before it, or by a high one with no
            // complete unit after it.
            unit = ::Engine::Utf8::ReplacementCharacter;
        }
        ::Engine::Utf8::Append(out, unit);
    }
}

// Each four bytes give one code point; one to three leftover bytes are dropped. Surrogates and
// values above 0x10FFFF are not characters, so they become the replacement character.
void AppendUtf32(std::string& out, const std::vector<std::uint8_t>& bytes, std::size_t from, bool bigEndian) {
    for (std::size_t i = from; i + 3 < bytes.size(); i += 4) {
        // The top byte is widened to char32_t before the shift, since a byte of 0x80 or more
        // shifted by 24 as an int would reach the sign bit.
        const char32_t c = bigEndian
                               ? (char32_t(bytes[i]) << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 | bytes[i + 3])
                               : (char32_t(bytes[i + 3]) << 24 | bytes[i + 2] << 16 | bytes[i + 1] << 8 | bytes[i]);
        ::Engine::Utf8::Append(out,
                               c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? ::Engine::Utf8::ReplacementCharacter : c);
    }
}

// The size is checked first, so std::equal does not read past the end of a short answer.
bool StartsWith(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

}  // namespace

std::string ConfigDiffDownload::DecodeText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    // The four-byte marks must be tested before the two-byte ones, because FF FE 00 00 also begins
    // with FF FE. In the other order, FF FE 00 00 41 00 00 00 would be read as UTF-16 and give "A"
    // between two NULs instead of just "A".
    if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) {
        AppendUtf32(text, bytes, 4, true);
    } else if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) {
        AppendUtf32(text, bytes, 4, false);
    } else if (StartsWith(bytes, {0xFE, 0xFF})) {
        AppendUtf16(text, bytes, 2, true);
    } else if (StartsWith(bytes, {0xFF, 0xFE})) {
        AppendUtf16(text, bytes, 2, false);
    } else {
        // Bytes without a known mark are copied as they are, with no check that they are valid
        // UTF-8. An empty answer gives empty text.
        const std::size_t from = StartsWith(bytes, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
        text.assign(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
    }
    return text;
}

void ConfigDiffDownload::SendGetDiffRequest(std::string versionConfigUuid,
                                            const WebRequestConfiguration& webRequestConfiguration, bool hasConsent,
                                            std::optional<bool> isEditor, std::shared_ptr<PropertyTree> parameters,
                                            DownloadCallback callback) {
    GetDiffByVersionConfigRequestPayload payload;
    payload.versionConfigUuid = std::move(versionConfigUuid);
    payload.hasConsent = hasConsent;
    payload.isEditor = isEditor;
    SendGetDiffRequest(payload, webRequestConfiguration.requestUrl, webRequestConfiguration.getDiffEndpoint,
                       webRequestConfiguration.timeoutSeconds, std::move(parameters), std::move(callback));
}

void ConfigDiffDownload::SendGetDiffRequest(const WebRequestConfiguration& webRequestConfiguration,
                                            std::string applicationId, std::string platformName,
                                            std::string applicationVersionName, bool hasConsent,
                                            std::optional<bool> isEditor, std::shared_ptr<PropertyTree> parameters,
                                            DownloadCallback callback) {
    // The service takes its own platform id, not the name. An unknown name is answered at once,
    // inside this call, and its callback does not enter the queue.
    const auto platformId = Configuration::PlatformNamesMappings::Find(platformName);
    if (!platformId) {
        Log::Error(::Engine::Format("Cannot download config diff. Platform '{0}' is not supported", platformName));
        if (callback) callback(false, "Unsupported platform");
        return;
    }
    GetDiffByVersionNameRequestPayload payload;
    payload.applicationId = std::move(applicationId);
    payload.platformId = *platformId;
    payload.version = std::move(applicationVersionName);
    payload.hasConsent = hasConsent;
    payload.isEditor = isEditor;
    SendGetDiffRequest(payload, webRequestConfiguration.requestUrl, webRequestConfiguration.getDiffByNameEndpoint,
                       webRequestConfiguration.timeoutSeconds, std::move(parameters), std::move(callback));
}

// One queue serves the whole object and the first answer to finish empties it, so this relies on
// the caller running one diff request at a time, as the controller does.
template <class Payload>
void ConfigDiffDownload::SendGetDiffRequest(Payload& postPayload, const std::string& requestUrl,
                                            const std::string& endpointUrl, std::int32_t timeoutSeconds,
                                            std::shared_ptr<PropertyTree> parameters, DownloadCallback callback) {
    if (callback) downloadCallback.push_back(std::move(callback));
    const auto diffInfo = ReadDiffInfo();
    // Drawn once and then kept in the preferences, so a player sends the same seed with each
    // request and stays at the same point of the range.
    if (!Prefs::HasKey(PlayerSeedPrefName)) {
        // [0, 1): the engine's range includes 1.
        float seed = ::Engine::Random::value();
        if (seed >= 1.0f) seed = 0.0f;
        Prefs::SetFloat(PlayerSeedPrefName, seed);
    }
    postPayload.playerSeed = Prefs::GetFloat(PlayerSeedPrefName);
    postPayload.experimentInfo.iteration = 0;
    // Tells the server which experiment diff the player already has; both ids are empty when the
    // configuration has no diff node.
    postPayload.experimentInfo.experimentUuid = diffInfo ? diffInfo->experimentUuid : std::string();
    postPayload.experimentInfo.experimentDiffUuid = diffInfo ? diffInfo->diffUuid : std::string();
    postPayload.parameters = parameters ? std::move(parameters) : std::make_shared<PropertyTree>();

    // Plain joining: no slash is added, so the configured parts must supply it.
    const std::string url = requestUrl + endpointUrl;
    const std::string body = Json::SerializeToString(postPayload);
    auto request = std::make_shared<::Engine::Net::EngineWebRequest>(url, "POST");
    request->SetUploadData(std::vector<std::uint8_t>(body.begin(), body.end()));
    request->SetRequestHeader("Content-Type", "application/json");
    // A negative setting is raised to 0, so -5 is passed on as 0.
    request->SetTimeout(std::max<std::int32_t>(timeoutSeconds, 0));
    RunGetDiff(weak_from_this(), std::move(request)).Forget();
}

::Engine::Task<> ConfigDiffDownload::RunGetDiff(std::weak_ptr<ConfigDiffDownload> owner,
                                                std::shared_ptr<::Engine::Net::EngineWebRequest> request) {
    co_await request->SendWebRequest();
    // Locked only after the wait, so a pending request does not keep the owner alive. From here
    // the strong reference holds it until the callbacks have returned.
    const auto self = owner.lock();
    if (!self) co_return;
    // Emptied before the calls, so a callback that sends the next request queues into a fresh
    // list.
    auto callbacks = std::move(self->downloadCallback);
    self->downloadCallback.clear();
    if (request->result() == ::Engine::Net::WebRequestResult::Success) {
        const std::string text = DecodeText(request->downloadedData());
        for (auto& callback : callbacks) callback(true, text);
    } else {
        // On failure the callbacks get this message as content, so they must look at success
        // before parsing it.
        const std::string message =
            ::Engine::Format("Failure during fetching config from '{0}'. Error: '{1}'\nResponse: '{2}'", request->url(),
                             request->error(), DecodeText(request->downloadedData()));
        Log::Error(message);
        for (auto& callback : callbacks) callback(false, message);
    }
}

void ConfigDiffDownload::SendCancelDiffDistributionRequest(const std::string& experimentUuid,
                                                           const std::string& experimentDiffUuid,
                                                           const WebRequestConfiguration& webRequestConfiguration,
                                                           CancelCallback callback) {
    if (callback) cancelCallback.push_back(std::move(callback));
    // The ids are escaped so each stays a single path segment: "a/b" becomes "a%2Fb" and adds no
    // extra level.
    const std::string url = webRequestConfiguration.requestUrl +
                            webRequestConfiguration.cancelExperimentDiffDistributionEndpoint + "/" +
                            ::Engine::UrlEscape::EscapeDataString(experimentUuid) + "/" +
                            ::Engine::UrlEscape::EscapeDataString(experimentDiffUuid);
    auto request = std::make_shared<::Engine::Net::EngineWebRequest>(url, "GET");
    request->SetTimeout(std::max<std::int32_t>(webRequestConfiguration.timeoutSeconds, 0));
    RunCancel(weak_from_this(), std::move(request)).Forget();
}

::Engine::Task<> ConfigDiffDownload::RunCancel(std::weak_ptr<ConfigDiffDownload> owner,
                                               std::shared_ptr<::Engine::Net::EngineWebRequest> request) {
    co_await request->SendWebRequest();
    const auto self = owner.lock();
    if (!self) co_return;
    // A failure is only logged. The callbacks below run either way and take no result, so they
    // mean that the exchange ended, not that the server accepted it.
    if (request->result() != ::Engine::Net::WebRequestResult::Success)
        Log::Error("Failure during cancellation of diff distribution '" + request->url() + "'. Error: '" +
                   request->error() + "'\nResponse: '" + DecodeText(request->downloadedData()) + "'");
    auto callbacks = std::move(self->cancelCallback);
    self->cancelCallback.clear();
    for (auto& callback : callbacks) callback();
}

}  // namespace Vantorin::WebConfigurator
