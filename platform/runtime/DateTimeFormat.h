#pragma once

#include "platform/runtime/DateTime.h"

#include <string>
#include <string_view>

namespace Engine {

// The pattern engine behind DateTime's text forms (see DateTime::ToString and the parsers).
class DateTimeFormat {
public:
    static std::string Format(const DateTime& value, std::string_view format, const CultureInfo& culture);
    static bool TryParseExact(std::string_view text, std::string_view format, const CultureInfo& culture,
                              DateTimeStyles styles, DateTime& result);
    static bool TryParse(std::string_view text, const CultureInfo& culture, DateTimeStyles styles, DateTime& result);
};

}  // namespace Engine
