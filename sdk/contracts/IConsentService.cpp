#include "sdk/contracts/IConsentService.h"

#include <utility>

namespace Vantorin::Privacy {

namespace {

// Flags written as the runtime writes them: an exact member first, else the members it is made of,
// lowest first; a remainder that no member covers gives the plain number.
template <class Flags>
std::string FlagsText(Flags value, std::initializer_list<std::pair<Flags, const char*>> members) {
    const auto number = static_cast<std::int32_t>(value);
    for (const auto& [member, name] : members)
        if (static_cast<std::int32_t>(member) == number) return name;
    std::string text;
    std::int32_t left = number;
    for (const auto& [member, name] : members) {
        const auto bits = static_cast<std::int32_t>(member);
        if (bits == 0 || (number & bits) != bits || (left & bits) == 0) continue;
        text += (text.empty() ? "" : ", ") + std::string(name);
        left &= ~bits;
    }
    return left == 0 ? text : std::to_string(number);
}

}  // namespace

std::string ToString(ConsentType type) {
    // Single members only: All is matched exactly above and never used to make up a combination.
    if (type == ConsentType::All) return "All";
    return FlagsText(type, {{ConsentType::None, "None"},
                            {ConsentType::Legal, "Legal"},
                            {ConsentType::AdvertisingIdentifier, "AdvertisingIdentifier"},
                            {ConsentType::AgeCompliance, "AgeCompliance"}});
}

std::string ToString(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown: return "Unknown";
        case ConsentStatus::Granted: return "Granted";
        case ConsentStatus::Denied: return "Denied";
        case ConsentStatus::Unavailable: return "Unavailable";
    }
    return std::to_string(static_cast<std::int32_t>(status));
}

std::string ToString(ConsentContextFlags flags) {
    return FlagsText(
        flags, {{ConsentContextFlags::None, "None"}, {ConsentContextFlags::NoStrictAgeSignal, "NoStrictAgeSignal"}});
}

}  // namespace Vantorin::Privacy
