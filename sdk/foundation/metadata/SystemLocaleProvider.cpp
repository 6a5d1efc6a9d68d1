/*
 * Holds the culture and region in use as two atomic pointers, where null means that nothing was
 * set. Initialize() asks Java for the default locale and hands what the runtime recognises to the
 * setters; the getters read the pointers and put a fallback in place of null.
 */
#include "sdk/foundation/metadata/SystemLocaleProvider.h"

#include "platform/android/AndroidBridge.h"

#include <atomic>
#include <exception>

namespace Vantorin {

namespace {
std::atomic<const ::Engine::CultureInfo*> culture{nullptr};
std::atomic<const ::Engine::RegionInfo*> region{nullptr};
}  // namespace

const ::Engine::CultureInfo& SystemLocaleProvider::CultureInfo() {
    const auto* value = culture.load();
    return value ? *value : ::Engine::CultureInfo::InvariantCulture();
}

// Keeps the address and not a copy, so the object has to outlive its use here.
void SystemLocaleProvider::SetCultureInfo(const ::Engine::CultureInfo& value) { culture = &value; }

const ::Engine::RegionInfo& SystemLocaleProvider::RegionInfo() {
    const auto* value = region.load();
    return value ? *value : ::Engine::RegionInfo::CurrentRegion();
}

void SystemLocaleProvider::SetRegionInfo(const ::Engine::RegionInfo& value) { region = &value; }

void SystemLocaleProvider::Initialize() {
    using ::Engine::Android::JavaClass;
    using ::Engine::Android::JavaObject;
    try {
        JavaClass localeClass("java.util.Locale");
        JavaObject locale = localeClass.CallStaticObject("getDefault");
        if (locale.IsNull()) {
            SetCultureInfo(::Engine::CultureInfo::CurrentCulture());
            SetRegionInfo(::Engine::RegionInfo::CurrentRegion());
            return;
        }
        const std::string country = locale.CallString("getCountry");
        const auto* countryRegion = ::Engine::RegionInfo::TryGetRegionInfo(country);
        // Set before the language is asked for, so a throw from a later call leaves this region in
        // place.
        SetRegionInfo(countryRegion ? *countryRegion : ::Engine::RegionInfo::CurrentRegion());
        const std::string language = locale.CallString("getLanguage");
        // The more specific name goes first: "de" and "AT" give "de-AT", then "de". If neither is
        // known, the culture stays as it was.
        const auto* combined = ::Engine::CultureInfo::TryGetCultureInfo(language + "-" + country);
        if (!combined) combined = ::Engine::CultureInfo::TryGetCultureInfo(language);
        if (combined) SetCultureInfo(*combined);
        // Handles are released by their destructors on every path.
    } catch (const std::exception&) {
        // No platform locale: the start values stay.
    }
}

void SystemLocaleProvider::ResetForTests() {
    culture = nullptr;
    region = nullptr;
}

}  // namespace Vantorin
