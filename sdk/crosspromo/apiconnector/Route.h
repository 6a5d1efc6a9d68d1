#pragma once

#include <map>
#include <string>

namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Networking {

// A route pattern with brace markers ("api/Whitelists/{productId}") and the values that fill them, keyed
// by the marker with its braces.
class Route {
public:
    explicit Route(std::string pattern) : Pattern(std::move(pattern)) {}
    Route(std::string pattern, std::map<std::string, std::string> parameters)
        : Pattern(std::move(pattern)), Parameters(std::move(parameters)) {}

    // Every marker (a brace, one or more word characters, a brace) replaced by its value; values are
    // not searched again. std::out_of_range for a marker without a value.
    std::string Build() const;
    std::string ToString() const { return Build(); }

    std::string Pattern;
    std::map<std::string, std::string> Parameters;
};

}  // namespace Vantorin::CrossPromo::WaterfallSource::ApiConnector::Networking
