/*
 * Turns the text that web views send in their reports into a bool or a typed object, giving an
 * empty result instead of throwing a standard exception when the text does not fit.
 */
#include "sdk/crosspromo/WebViewReports.h"

#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/json/JsonParser.h"

#include <cctype>
#include <exception>

namespace Vantorin::CrossPromo {

std::optional<bool> WebViewReports::ReadBoolean(std::string_view data) {
    // The cast matters: std::isspace is undefined for a negative char, which non-ASCII bytes can
    // be.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!data.empty() && blank(data.front())) data.remove_prefix(1);
    while (!data.empty() && blank(data.back())) data.remove_suffix(1);
    // Only data is lowered, so word must be given in lower case. " TRUE " is trimmed to "TRUE" and
    // matches "true"; "true1" fails on length.
    const auto equalsIgnoringCase = [data](std::string_view word) {
        if (data.size() != word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(data[i])) != word[i]) return false;
        return true;
    };
    if (equalsIgnoringCase("true")) return true;
    if (equalsIgnoringCase("false")) return false;
    return std::nullopt;
}

template <class T>
std::shared_ptr<T> WebViewReports::Read(std::string_view data) {
    // Runs before the tree is deserialized, on every call.
    RegisterCrossPromoTypes();
    // The reader is lenient towards a cut or trailing text; a report must be one whole object.
    const auto tree = JsonParser::ParseCompleteObject(data);
    if (!tree) return nullptr;
    try {
        return Json::DeserializeFromPropertyTree<T>(tree);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The template body lives in this source file, so a further T needs its own instantiation here or
// its callers fail to link.
template std::shared_ptr<WebEventData> WebViewReports::Read<WebEventData>(std::string_view);
template std::shared_ptr<WebAppImpressEvent> WebViewReports::Read<WebAppImpressEvent>(std::string_view);
template std::shared_ptr<MoreGamesClickCallbackData> WebViewReports::Read<MoreGamesClickCallbackData>(std::string_view);
template std::shared_ptr<MoreGamesImpressionCallbackData> WebViewReports::Read<MoreGamesImpressionCallbackData>(
    std::string_view);

}  // namespace Vantorin::CrossPromo
