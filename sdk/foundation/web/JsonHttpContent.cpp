/*
 * Turns serialized JSON text into the bytes of a request body once, at construction: UTF-8 is
 * copied unchanged, UTF-16 is written little-endian without a byte order mark.
 */
#include "sdk/foundation/web/JsonHttpContent.h"

#include "platform/runtime/Utf8.h"

namespace Vantorin::Web {

JsonHttpContent::JsonHttpContent(std::string json, TextEncoding encoding, int)
    : text_(std::move(json)), encoding_(encoding) {
    if (encoding == TextEncoding::Utf8) {
        bytes_.assign(text_.begin(), text_.end());
        return;
    }
    auto unit = [this](char32_t u) {
        bytes_.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>((u >> 8) & 0xFF));
    };
    // Next moves i past each code point, so the loop has no increment. U+1F600 becomes the units
    // D83D and DE00, stored as 3D D8 00 DE.
    for (std::size_t i = 0; i < text_.size();) {
        const char32_t c = Engine::Utf8::Next(text_, i);
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
}

std::string JsonHttpContent::ContentTypeHeader() const {
    return MediaType() + "; charset=" + (encoding_ == TextEncoding::Utf8 ? "utf-8" : "utf-16");
}

}  // namespace Vantorin::Web
