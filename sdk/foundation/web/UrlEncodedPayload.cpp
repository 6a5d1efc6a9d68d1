/*
 * Joins key and value pairs into the query text that WebRequest::FullUrl appends to the URL.
 */
#include "sdk/foundation/web/UrlEncodedPayload.h"

#include "platform/runtime/UrlEscape.h"

namespace Vantorin::Web {

std::string UrlEncodedPayload::CreateFromDictionary(const Parameters* parameters) {
    std::string text;
    if (!parameters) return text;
    for (const auto& [key, value] : *parameters) {
        // Only the first pair finds the text empty, so an empty dictionary yields "" without a
        // "?".
        text += text.empty() ? "?" : "&";
        text += key + "=" + ::Engine::UrlEscape::EscapeDataString(value);
    }
    return text;
}

}  // namespace Vantorin::Web
