/*
 * Posts a list of modules to a web service and turns its JSON answer into records. CheckModules
 * builds the body with RequestBody and passes it with the full address to the coroutine Check,
 * which sends it, sorts out the outcome and reads the entries. The records are read by way of the
 * type registry, so RegisterVersionReportTypes has to have run before an answer is parsed.
 */
#include "sdk/tester/overlay/VersionChecker.h"

#include "platform/net/EngineWebRequest.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/logging/Log.h"

#include <exception>
#include <stdexcept>

namespace Vantorin::TesterGUI {

namespace {

// The names the report's error line gives the common statuses; others by number.
std::string StatusCodeName(std::int64_t code) {
    switch (code) {
        case 200: return "OK";
        case 204: return "NoContent";
        case 301: return "MovedPermanently";
        case 302: return "Found";
        case 400: return "BadRequest";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "NotFound";
        case 405: return "MethodNotAllowed";
        case 408: return "RequestTimeout";
        case 429: return "TooManyRequests";
        case 500: return "InternalServerError";
        case 502: return "BadGateway";
        case 503: return "ServiceUnavailable";
        case 504: return "GatewayTimeout";
        // A status without a name above is reported as its digits, so 418 gives "418".
        default: return std::to_string(code);
    }
}

// Writes one member line of an entry. JSON allows no comma after the final member, so last decides
// the line's ending. Only the value is escaped; the key is written as it is and has to be a plain
// literal.
void AppendMember(std::string& out, const char* key, const std::string& value, bool last) {
    out += "\t\"";
    out += key;
    out += "\": \"";
    // A quote, backslash or control character in a value would otherwise break the whole report.
    JsonUtility::AppendEscaped(value, out);
    out += last ? "\"\n" : "\",\n";
}

}  // namespace

std::string VersionChecker::RequestBody(const std::vector<CoreModuleData>& modules) {
    std::string body = "{\"entries\": [\n";
    for (std::size_t i = 0; i < modules.size(); ++i) {
        body += "{\n";
        AppendMember(body, "moduleId", modules[i].id, false);
        AppendMember(body, "version", modules[i].version, false);
        AppendMember(body, "stream", modules[i].subscriptionStream, true);
        // With two modules, i = 0 closes with a comma and i = 1 without one. An empty list skips
        // the loop and still gives a valid object with an empty entries array.
        body += i + 1 < modules.size() ? "},\n" : "}\n";
    }
    body += "]}";
    return body;
}

::Engine::Task<std::shared_ptr<const std::vector<CoreModuleDataWithStatus>>> VersionChecker::CheckModules(
    std::vector<CoreModuleData> modules) const {
    Log::Info("Checking modules...");
    // Check is static and takes its strings by value, so the running task holds nothing of this
    // checker and does not need it to stay alive.
    return Check(baseAddress_ + APIRoute, RequestBody(modules));
}

::Engine::Task<std::shared_ptr<const std::vector<CoreModuleDataWithStatus>>> VersionChecker::Check(std::string url,
                                                                                                   std::string body) {
    ::Engine::Net::EngineWebRequest request(url, "POST");
    request.SetRequestHeader("Content-Type", "application/json; charset=utf-8");
    request.SetUploadData(std::vector<std::uint8_t>(body.begin(), body.end()));
    co_await request.SendWebRequest();
    // This exception leaves the coroutine and reaches whoever awaits the task. Other results go on
    // to the status check below.
    if (request.result() == ::Engine::Net::WebRequestResult::ConnectionError) throw std::runtime_error(request.error());

    const std::string text = request.downloadedText();
    // Only 200 carries a report; even another success status such as 204 is logged with its text
    // and ends in null.
    if (request.responseCode() != 200) {
        Log::Error("Installer api returned a response with status : " + StatusCodeName(request.responseCode()));
        Log::Error(text);
        co_return nullptr;
    }
    try {
        // The reader would take a cut answer for a shorter list; only a whole object counts.
        const auto tree = JsonParser::ParseCompleteObject(text);
        // Thrown to the catch below, so a cut answer is logged and ends in null like other
        // failures while reading.
        if (!tree) throw std::runtime_error("the answer is not one complete JSON object");
        const auto response = Json::DeserializeFromPropertyTree<VersionResponseDto>(tree);
        if (!response) co_return nullptr;
        // The list is shared as const, so its holders can keep it without copying it and cannot
        // change it through this pointer.
        co_return std::make_shared<const std::vector<CoreModuleDataWithStatus>>(std::move(response->entries));
    } catch (const std::exception& error) {
        Log::Error(std::string("[ModuleVersionChecker] Exception while deserializing response :") + error.what());
        co_return nullptr;
    }
}

// A field added to either struct has to be added here too, or the registry does not know it. The
// response holds a list of the module records, so reading an answer needs both classes.
void RegisterVersionReportTypes(::Engine::TypeRegistry::Unit& unit) {
    unit.Class<CoreModuleDataWithStatus>("Vantorin.TesterGUI.CoreModuleDataWithStatus")
        .Field("moduleId", &CoreModuleDataWithStatus::moduleId)
        .Field("currentStream", &CoreModuleDataWithStatus::currentStream)
        .Field("currentVersion", &CoreModuleDataWithStatus::currentVersion)
        .Field("currentVersionReleaseDate", &CoreModuleDataWithStatus::currentVersionReleaseDate)
        .Field("latestNewerPublicVersion", &CoreModuleDataWithStatus::latestNewerPublicVersion)
        .Field("latestNewerPublicVersionReleaseDate", &CoreModuleDataWithStatus::latestNewerPublicVersionReleaseDate)
        .Field("newerPublicVersionsCount", &CoreModuleDataWithStatus::newerPublicVersionsCount)
        .Field("status", &CoreModuleDataWithStatus::status)
        .Field("statusDetails", &CoreModuleDataWithStatus::statusDetails);
    unit.Class<VersionResponseDto>("Vantorin.TesterGUI.VersionResponseDto")
        .Field("entries", &VersionResponseDto::entries);
}

}  // namespace Vantorin::TesterGUI
