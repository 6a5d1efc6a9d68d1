/*
 * Reads the list of shipped adapters from a JSON text resource, using the registered types and the
 * SDK's config reader to turn it into plain values.
 */
#include "sdk/ads/AlMaxAdapterVersionInfo.h"

#include "platform/storage/Resources.h"
#include "sdk/ads/AlmaxConfigNode.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::Advertisements::AppLovinMAX {

std::vector<AlMaxAdapterVersionInfo> AlMaxAdapterVersionInfo::AdapterList() {
    const auto text = ::Engine::Storage::Resources::LoadText("Core/ApplovinMaxAdapterVersionInfo");
    if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos) return {};
    // The types must be registered before the config reader below can fill an
    // AlMaxAdapterVersionList.
    RegisterAppLovinMaxTypes();
    // The array is read as the one field of a wrapping object, through the SDK's own reader.
    const auto parsed = JsonParser::ParseCompleteObject("{\"adapters\":" + *text + "}");
    if (!parsed) {
        Log::Warning(
            "[AlMaxAdapterVersionInfo] Core/ApplovinMaxAdapterVersionInfo is not a JSON array; no adapter list.");
        return {};
    }
    Config config(*parsed);
    // The empty path asks for the wrapping object itself, whose one field is the array.
    const auto list = config.GetConfigNode<AlMaxAdapterVersionList>("");
    std::vector<AlMaxAdapterVersionInfo> adapters;
    // Null entries are skipped, so the result can be shorter than the array.
    if (list)
        for (const auto& entry : list->adapters)
            if (entry) adapters.push_back(*entry);
    return adapters;
}

}  // namespace Vantorin::Advertisements::AppLovinMAX
