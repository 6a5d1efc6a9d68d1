#pragma once

#include <cstdint>

namespace Vantorin::FilteredLogger {

// Bit set of message kinds. Filters default to every bit set, which passes everything.
enum class Severity : std::int32_t {
    None = 0,
    Info = 1,
    Warning = 2,
    Error = 4,
    All = 7,
};

inline constexpr Severity SeverityFilterAll = static_cast<Severity>(2147483647);

constexpr Severity operator|(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr Severity operator&(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr bool Any(Severity value) { return value != Severity::None; }

}  // namespace Vantorin::FilteredLogger

namespace Vantorin {
using FilteredLogger::Severity;
}
