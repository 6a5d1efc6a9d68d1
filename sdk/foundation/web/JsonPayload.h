/*
 * Keeps a JSON text together with a byte copy of it; WebRequest::Send takes the body from the
 * bytes, and the text stays out of the URL.
 */
#pragma once

#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/web/WebRequestPayload.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantorin::Web {

// An object sent as compact JSON in the body of a POST.
class JsonPayload : public IWebRequestPayload {
public:
    // Leaves the bytes unset, so no body is sent. SetPayload("") differs: it gives a body that is
    // present with length 0.
    JsonPayload() = default;
    explicit JsonPayload(std::string json) { SetPayload(std::move(json)); }

    template <class T>
    static JsonPayload CreatePostFromObject(const T& value) {
        return JsonPayload(Json::SerializeToString(value));
    }

    void SetPayload(std::string json) {
        payload_ = std::move(json);
        // Copied from payload_, because json has already been moved from.
        binaryData_ = std::vector<std::uint8_t>(payload_.begin(), payload_.end());
    }
    const std::string& Payload() const override { return payload_; }
    std::string ContentType() const override { return "application/json"; }
    std::string DefaultMethod() const override { return "POST"; }
    bool AttachToUri() const override { return false; }
    const std::optional<std::vector<std::uint8_t>>& BinaryData() const override { return binaryData_; }

private:
    std::string payload_;
    std::optional<std::vector<std::uint8_t>> binaryData_;
};

}  // namespace Vantorin::Web
