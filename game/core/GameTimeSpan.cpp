/*
 * Gives the day enums readable names and converts game moments to and from the engine's time span,
 * with a day of 86400 seconds.
 */
#include "game/core/GameTimeSpan.h"

namespace Tollmere {

std::string ToString(DayType value) {
    switch (value) {
        case DayType::Monday: return "Monday";
        case DayType::Tuesday: return "Tuesday";
        case DayType::Wednesday: return "Wednesday";
        case DayType::Thursday: return "Thursday";
        case DayType::Friday: return "Friday";
        case DayType::Saturday: return "Saturday";
        case DayType::Sunday: return "Sunday";
    }
    // Reached only by a value cast from outside the enum. The switch has no default, so a compiler
    // can warn about an enumerator left out.
    return "Unknown";
}

std::string ToString(DayStateType value) {
    switch (value) {
        case DayStateType::Day: return "Day";
        case DayStateType::Night: return "Night";
    }
    return "Unknown";
}

std::string ToString(TimeOfDayType value) {
    switch (value) {
        case TimeOfDayType::Morning: return "Morning";
        case TimeOfDayType::Noon: return "Noon";
        case TimeOfDayType::Afternoon: return "Afternoon";
        case TimeOfDayType::Night: return "Night";
    }
    return "Unknown";
}

// A span of 1 day and 6 hours has 108000 seconds in total, so it becomes day 1 at 21600.
GameTimeSpan::GameTimeSpan(const Engine::TimeSpan& timeSpan)
    : Day(timeSpan.Days()),
      DayTime(static_cast<float>(timeSpan.TotalSeconds()) - static_cast<float>(timeSpan.Days()) * 86400.0f) {}

Engine::TimeSpan GameTimeSpan::AsTimeSpan() const {
    return Engine::TimeSpan(Day, 0, 0, 0) + Engine::TimeSpan::FromSeconds(DayTime);
}

}  // namespace Tollmere
