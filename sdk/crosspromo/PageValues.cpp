/*
 * Builds one string front to back in a single pass, either a flat JSON object from the stored
 * pairs or a file URI from a path.
 */
#include "sdk/crosspromo/PageValues.h"

#include "platform/runtime/UrlEscape.h"
#include "sdk/foundation/json/JsonParser.h"

namespace Vantorin::CrossPromo {

std::string PageValues::ToJson() const {
    std::string json = "{";
    for (const auto& [key, value] : entries_) {
        // A length of 1 is the opening brace alone, so the first member gets no comma; without
        // entries the result is "{}".
        if (json.size() > 1) json += ',';
        json += '"';
        JsonUtility::AppendEscaped(key, json);
        json += "\":\"";
        JsonUtility::AppendEscaped(value, json);
        json += '"';
    }
    return json + "}";
}

std::string PageValues::FileUri(std::string_view path) {
    std::string uri = "file://";
    std::size_t from = 0;
    while (true) {
        const std::size_t slash = path.find('/', from);
        uri += ::Engine::UrlEscape::EscapeDataString(
            path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) break;
        uri += '/';
        from = slash + 1;
    }
    return uri;
}

}  // namespace Vantorin::CrossPromo
