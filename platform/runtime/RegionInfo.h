#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace Engine {

// A country or region from the built-in table. Instances live for the whole run.
class RegionInfo {
public:
    RegionInfo(std::string code, std::string englishName)
        : code_(std::move(code)), englishName_(std::move(englishName)) {}
    RegionInfo(const RegionInfo&) = delete;
    RegionInfo& operator=(const RegionInfo&) = delete;

    const std::string& Name() const { return code_; }                    // "US"
    const std::string& TwoLetterISORegionName() const { return code_; }  // "US"
    const std::string& EnglishName() const { return englishName_; }      // "United States"

    // Accepts a two-letter code ("US", any case) or a specific culture name ("en-US").
    // Throws ArgumentException for anything else, including the empty text.
    static const RegionInfo& GetRegionInfo(std::string_view name);
    static const RegionInfo* TryGetRegionInfo(std::string_view name);
    // The region of the current culture; a neutral culture gives its language's main region and the
    // invariant culture the invariant region "IV".
    static const RegionInfo& CurrentRegion();
    static const RegionInfo& InvariantRegion();

private:
    std::string code_;
    std::string englishName_;
};

}  // namespace Engine
