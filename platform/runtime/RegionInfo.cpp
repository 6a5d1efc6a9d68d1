/*
 * Resolves two-letter codes and culture names to entries of one fixed region table. The table is
 * built once, on first use, and lookups hand out pointers or references into it, so two lookups of
 * the same region give the same address. A name is tried as a code first and then as a culture,
 * whose region code goes through the same search. The current region is worked out from the
 * current culture on each call, with the invariant region as the last resort.
 */
#include "platform/runtime/RegionInfo.h"

#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Exceptions.h"

#include <deque>
#include <utility>

namespace Engine {

namespace {

// The invariant entry must stay first: InvariantRegion returns the front element and FindCode
// skips it. Codes must be two upper-case letters, because FindCode upper-cases only the text it is
// given.
constexpr std::pair<const char*, const char*> Regions[] = {
    {"IV", "Invariant Country"},
    {"AE", "United Arab Emirates"},
    {"AR", "Argentina"},
    {"AT", "Austria"},
    {"AU", "Australia"},
    {"AZ", "Azerbaijan"},
    {"BE", "Belgium"},
    {"BR", "Brazil"},
    {"CA", "Canada"},
    {"CH", "Switzerland"},
    {"CL", "Chile"},
    {"CN", "China"},
    {"CO", "Colombia"},
    {"CZ", "Czechia"},
    {"DE", "Germany"},
    {"DK", "Denmark"},
    {"EG", "Egypt"},
    {"ES", "Spain"},
    {"FI", "Finland"},
    {"FR", "France"},
    {"GB", "United Kingdom"},
    {"GR", "Greece"},
    {"HK", "Hong Kong SAR"},
    {"HU", "Hungary"},
    {"ID", "Indonesia"},
    {"IE", "Ireland"},
    {"IL", "Israel"},
    {"IN", "India"},
    {"IT", "Italy"},
    {"JP", "Japan"},
    {"KR", "South Korea"},
    {"MX", "Mexico"},
    {"MY", "Malaysia"},
    {"NL", "Netherlands"},
    {"NO", "Norway"},
    {"NZ", "New Zealand"},
    {"PH", "Philippines"},
    {"PL", "Poland"},
    {"PT", "Portugal"},
    {"RO", "Romania"},
    {"RU", "Russia"},
    {"SA", "Saudi Arabia"},
    {"SE", "Sweden"},
    {"SG", "Singapore"},
    {"TH", "Thailand"},
    {"TR", "T\u00FCrkiye"},
    {"TW", "Taiwan"},
    {"UA", "Ukraine"},
    {"US", "United States"},
    {"VN", "Vietnam"},
    {"ZA", "South Africa"},
};

// The main region of each neutral language of the culture table.
constexpr std::pair<const char*, const char*> LanguageRegions[] = {
    {"en", "US"}, {"de", "DE"}, {"fr", "FR"}, {"es", "ES"}, {"it", "IT"}, {"pt", "BR"}, {"nl", "NL"},
    {"ru", "RU"}, {"uk", "UA"}, {"pl", "PL"}, {"tr", "TR"}, {"az", "AZ"}, {"fi", "FI"}, {"sv", "SE"},
    {"ja", "JP"}, {"zh", "CN"}, {"ko", "KR"}, {"ar", "SA"}, {"he", "IL"},
};

const std::deque<RegionInfo>& AllRegions() {
    // A deque constructs its elements in place and does not move them as it grows; RegionInfo can
    // be neither copied nor moved.
    static const std::deque<RegionInfo> regions = [] {
        std::deque<RegionInfo> all;
        for (const auto& [code, name] : Regions) all.emplace_back(code, name);
        return all;
    }();
    return regions;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

const RegionInfo* FindCode(std::string_view code) {
    if (code.size() != 2) return nullptr;
    for (const auto& region : AllRegions()) {
        const std::string& name = region.Name();
        // The front entry is excluded by address, so "IV" is not found as a code.
        if (UpperAscii(code[0]) == name[0] && UpperAscii(code[1]) == name[1] && &region != &AllRegions().front())
            return &region;
    }
    return nullptr;
}

}  // namespace

const RegionInfo* RegionInfo::TryGetRegionInfo(std::string_view name) {
    // The code wins over the language: "ar" gives Argentina here, while CurrentRegion maps the
    // language ar to SA.
    if (const RegionInfo* region = FindCode(name)) return region;
    const CultureInfo* culture = CultureInfo::TryGetCultureInfo(name);
    if (culture != nullptr && !culture->RegionName().empty()) return FindCode(culture->RegionName());
    return nullptr;
}

const RegionInfo& RegionInfo::GetRegionInfo(std::string_view name) {
    const RegionInfo* region = TryGetRegionInfo(name);
    if (region == nullptr) throw ArgumentException("Culture name '" + std::string(name) + "' is not supported.");
    return *region;
}

const RegionInfo& RegionInfo::InvariantRegion() { return AllRegions().front(); }

const RegionInfo& RegionInfo::CurrentRegion() {
    const CultureInfo& culture = CultureInfo::CurrentCulture();
    if (culture.Name().empty()) return InvariantRegion();
    if (!culture.RegionName().empty()) {
        if (const RegionInfo* region = FindCode(culture.RegionName())) return *region;
    }
    // The result of FindCode is dereferenced unchecked, so each code in LanguageRegions needs a
    // row in Regions.
    for (const auto& [language, code] : LanguageRegions)
        if (culture.TwoLetterISOLanguageName() == language) return *FindCode(code);
    return InvariantRegion();
}

}  // namespace Engine
