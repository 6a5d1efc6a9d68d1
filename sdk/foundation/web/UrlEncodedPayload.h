#pragma once

#include "sdk/foundation/web/WebRequestPayload.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantorin::Web {

// Form values appended to the URL as a query ("?a=1&b=2"); never a body.
class UrlEncodedPayload : public IWebRequestPayload {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    UrlEncodedPayload() = default;
    explicit UrlEncodedPayload(const Parameters& parameters) : payload_(CreateFromDictionary(&parameters)) {}

    // Keys as they stand, values escaped as URI data, in the dictionary's order; no dictionary: "".
    static std::string CreateFromDictionary(const Parameters* parameters);

    const std::string& Payload() const override { return payload_; }
    std::string ContentType() const override { return "application/x-www-form-urlencoded"; }
    std::string DefaultMethod() const override { return "GET"; }
    bool AttachToUri() const override { return true; }
    const std::optional<std::vector<std::uint8_t>>& BinaryData() const override { return binaryData_; }

private:
    std::string payload_;
    std::optional<std::vector<std::uint8_t>> binaryData_;
};

}  // namespace Vantorin::Web
