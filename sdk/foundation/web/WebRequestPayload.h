#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantorin::Web {

// The body of one of the SDK's own web requests: the text form (body or query), how it is sent, and
// the bytes sent as body (none when the text goes into the URL).
class IWebRequestPayload {
public:
    virtual ~IWebRequestPayload() = default;
    virtual const std::string& Payload() const = 0;
    virtual std::string ContentType() const = 0;
    virtual std::string DefaultMethod() const = 0;
    virtual bool AttachToUri() const = 0;
    virtual const std::optional<std::vector<std::uint8_t>>& BinaryData() const = 0;
};

}  // namespace Vantorin::Web
