#pragma once

#include "sdk/foundation/config/ConfigNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantorin::Privacy::UserAgeRange::Configuration {

// How a Declined age answer counts under a regulation.
enum class NonStrictAgeResultTreatment : std::int32_t { TreatAsUnderRequiredAge = 0, TreatAsGeneralAudience = 1 };

// The age regulation of a country, or of one region of it.
struct UserAgeRangeRegulation {
    // Upper case, as the consent platform reports it.
    std::string countryCode;
    // Upper case; empty: the whole country.
    std::string regionCode;
    std::int32_t requiredAge = 0;
    NonStrictAgeResultTreatment nonStrictAgeResultTreatment = NonStrictAgeResultTreatment::TreatAsUnderRequiredAge;

    UserAgeRangeRegulation() = default;
    UserAgeRangeRegulation(std::string countryCode, std::int32_t requiredAge,
                           NonStrictAgeResultTreatment treatment = NonStrictAgeResultTreatment::TreatAsUnderRequiredAge)
        : UserAgeRangeRegulation(std::move(countryCode), std::string(), requiredAge, treatment) {}
    UserAgeRangeRegulation(std::string countryCode, std::string regionCode, std::int32_t requiredAge,
                           NonStrictAgeResultTreatment treatment = NonStrictAgeResultTreatment::TreatAsUnderRequiredAge)
        : countryCode(std::move(countryCode)),
          regionCode(std::move(regionCode)),
          requiredAge(requiredAge),
          nonStrictAgeResultTreatment(treatment) {}
};

// The "UserAgeRangeConfigNode" section: the regulated places. The first matching rule wins, so the
// configuration holds trimmed, upper-case codes in the order wanted.
class UserAgeRangeConfigNode : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "UserAgeRangeConfigNode";

    // When false, validation also sorts the regulations.
    bool usePredefinedSetup = true;
    bool useFakeAgeSignalsManager = false;
    std::vector<UserAgeRangeRegulation> regulations{
        UserAgeRangeRegulation("BR", 18),
        UserAgeRangeRegulation("US", "USTX", 13, NonStrictAgeResultTreatment::TreatAsGeneralAudience),
    };

    std::string Key() const override { return ConfigKey; }
    // Drops rules without a country, trims and upper-cases the codes and, without the predefined
    // set-up, sorts by country, regional rules first, then by region.
    bool Validate() override;
};

}  // namespace Vantorin::Privacy::UserAgeRange::Configuration
