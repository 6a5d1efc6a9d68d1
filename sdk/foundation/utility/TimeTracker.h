#pragma once

#include "platform/runtime/DateTime.h"

#include <cstdint>
#include <string>

namespace Vantorin::Utility {

// Milliseconds since it was made, on the local clock.
class TimeTracker {
public:
    TimeTracker() : startTime(::Engine::DateTime::Now()) {}

    std::int32_t Millis() const;
    std::string ElapsedMs() const { return std::to_string(Millis()) + "ms"; }
    std::string ToString() const { return ElapsedMs(); }

private:
    ::Engine::DateTime startTime;
};

}  // namespace Vantorin::Utility
