#pragma once

#include "sdk/foundation/json/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantorin::Web {

// Text encodings an HTTP body can be sent in.
enum class TextEncoding { Utf8, Utf16LittleEndian };

// The compact JSON of an object as the body of an HTTP client request.
class JsonHttpContent {
public:
    template <class T>
    explicit JsonHttpContent(const T& value, TextEncoding encoding = TextEncoding::Utf8)
        : JsonHttpContent(Json::SerializeToString(value), encoding, 0) {}

    const std::string& Text() const { return text_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::string MediaType() const { return "application/json"; }
    TextEncoding Encoding() const { return encoding_; }
    // The Content-Type header's value, with the charset.
    std::string ContentTypeHeader() const;

private:
    JsonHttpContent(std::string json, TextEncoding encoding, int);

    std::string text_;
    TextEncoding encoding_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace Vantorin::Web
