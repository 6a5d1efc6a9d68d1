/*
 * Builds a route's text in one pass from left to right: at each position MarkerEnd tells whether a
 * marker starts there, and Build appends either that single character or the value stored for the
 * marker.
 */
#include "sdk/crosspromo/apiconnector/Route.h"

#include <stdexcept>

namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Networking {

namespace {

bool IsWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The end of a marker starting at `from` (one past its closing brace), or `from` when none starts there.
std::size_t MarkerEnd(const std::string& text, std::size_t from) {
    if (text[from] != '{') return from;
    std::size_t at = from + 1;
    while (at < text.size() && IsWordCharacter(text[at])) ++at;
    // An empty name, a missing closing brace or any other character inside makes the brace plain
    // text, so "{}" and "{a-b}" are copied as they stand.
    if (at == from + 1 || at == text.size() || text[at] != '}') return from;
    return at + 1;
}

}  // namespace

std::string Route::Build() const {
    std::string built;
    built.reserve(Pattern.size());
    for (std::size_t at = 0; at < Pattern.size();) {
        const std::size_t end = MarkerEnd(Pattern, at);
        if (end == at) {
            built += Pattern[at++];
            continue;
        }
        const std::string marker = Pattern.substr(at, end - at);
        const auto value = Parameters.find(marker);
        if (value == Parameters.end())
            throw std::out_of_range("The route " + Pattern + " has no value for " + marker + ".");
        built += value->second;
        // With "{id}" set to "7", "a/{id}" jumps from 2 to 6 and gives "a/7".
        at = end;
    }
    return built;
}

}  // namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Networking
