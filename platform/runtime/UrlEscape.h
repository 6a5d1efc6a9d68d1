#pragma once

#include <string>
#include <string_view>

namespace Engine {

// Percent-encoding of UTF-8 text for URLs.
class UrlEscape {
public:
    // RFC 3986 data: unreserved characters (A-Z a-z 0-9 - . _ ~) kept, every other byte as %XX (upper case).
    static std::string EscapeDataString(std::string_view text);
    // %XX sequences decoded; malformed ones are kept as they are.
    static std::string UnescapeDataString(std::string_view text);
    // The form style: blanks become "+", A-Z a-z 0-9 - _ . ! * ( ) are kept, every other byte as %XX.
    static std::string FormEncode(std::string_view text);
    // "+" becomes a blank, then as UnescapeDataString.
    static std::string FormDecode(std::string_view text);
};

}  // namespace Engine
